#pragma once

#include <cstdint>
#include <cstdio>

// What a handle of the JPEG layer holds; the tag words are checked before every decode.
inline constexpr std::uint32_t kJpegHandleTag1 = 0x4B4A5047; // "KJPG"
inline constexpr std::uint32_t kJpegHandleTag2 = 0x5352430A;
inline constexpr std::int32_t kJpegSourceFile = 1;

struct SJpegHandle {
    std::uint32_t nTag1;
    std::uint32_t nTag2;
    std::int32_t nSourceKind;
    std::FILE* pFile;
};
