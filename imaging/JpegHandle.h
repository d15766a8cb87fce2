#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// What a handle of the JPEG layer holds; the tag words are checked before every decode.
inline constexpr std::uint32_t kJpegHandleTag1 = 0x4B4A5047; // "KJPG"
inline constexpr std::uint32_t kJpegHandleTag2 = 0x5352430A;
inline constexpr std::int32_t kJpegSourceFile = 1;
inline constexpr std::int32_t kJpegSourceMemory = 2;
inline constexpr std::int32_t kJpegSourceDescriptor = 3;

struct SJpegHandle {
    std::uint32_t nTag1;
    std::uint32_t nTag2;
    std::int32_t nSourceKind;
    // The open file of a file source.
    std::FILE* pFile;
    // The bytes of a memory source, owned by the caller.
    const unsigned char* pData;
    std::size_t nSize;
    // Larger pictures are refused before anything is allocated for them.
    std::uint64_t nMaxPixels;
    // The decode ends once this flag drops; null for none.
    const std::atomic<bool>* pbRunning;
    // The caller's open file of a descriptor source, read from its start; -1 for the other kinds.
    int nDescriptor;
};
