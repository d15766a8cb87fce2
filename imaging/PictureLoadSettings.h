#pragma once

#include <cstdint>

// Limits of a picture download; one set for the process.
struct CPictureLoadSettings {
    // A body that grows past this many bytes is dropped like a download cut short, so a server
    // that streams without end cannot fill the disk.
    std::uint64_t nMaxDownloadBytes = std::uint64_t{64} << 20;
};
