#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file in memory, for decoders whose libraries read from a buffer. False when the file
// cannot be opened or read, or holds more than nMaxBytes bytes (a download never does).
bool ReadPictureFile(const std::string& strPath, std::uint64_t nMaxBytes, std::vector<std::uint8_t>& bytes);
