#pragma once

#include <cstdint>

// A few header bytes can claim a huge picture: the decoders allocate nothing for one of more than
// 32 megapixels.
inline constexpr std::uint64_t kMaxPicturePixels = 33554432;

// Limits of a picture download; one set for the process.
struct CPictureLoadSettings {
    // A body that grows past this many bytes is dropped like a download cut short, so a server
    // that streams without end cannot fill the disk.
    std::uint64_t nMaxDownloadBytes = std::uint64_t{64} << 20;
    // The bitmaps of all pictures alive together stay within this many bytes: a picture whose
    // bitmap would pass it is refused before the bitmap is made. A few header bytes can claim a
    // picture of 128 MiB.
    std::uint64_t nBitmapBudgetBytes = std::uint64_t{512} << 20;
};
