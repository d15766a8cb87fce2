/*
 * Tells a picture's format by comparing its first bytes with fixed signatures. The file variant
 * reads just the head of the file and hands what it got to the in-memory test, so the same bytes
 * get the same answer either way.
 */
#include "PictureFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

// Enough for the longest test: "RIFF", the 4-byte chunk size, "WEBP".
constexpr std::size_t kSniffBytes = 12;

// The size test comes first, so a short input fails instead of being read past its end: "WEBP" at
// 8 needs 12 bytes. Where char is signed, '\xFF' is -1 and would not equal the byte 255, hence the
// cast.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t nAt, std::string_view strPrefix) {
    return bytes.size() >= nAt + strPrefix.size() &&
           std::equal(strPrefix.begin(), strPrefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(nAt),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

} // namespace

EPictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, 0, "GIF87a") || StartsWith(bytes, 0, "GIF89a"))
        return EPictureFormat::GIF;
    if (StartsWith(bytes, 0, "\xFF\xD8\xFF"))
        return EPictureFormat::JPEG;
    if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n"))
        return EPictureFormat::PNG;
    // Bytes 4 to 7 hold the chunk size, which differs from file to file and is not compared.
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP"))
        return EPictureFormat::WEBP;
    return EPictureFormat::NOT_A_PICTURE;
}

EPictureFormat SniffPictureFile(const std::string& strPath) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::fopen(strPath.c_str(), "rb"),
                                                                std::fclose);
    if (!pFile)
        return EPictureFormat::NOT_A_PICTURE;
    std::array<std::uint8_t, kSniffBytes> head{};
    // A file shorter than the array gives a shorter span, so the zeros behind its bytes are not
    // tested.
    const std::size_t nRead = std::fread(head.data(), 1, head.size(), pFile.get());
    return SniffPictureFormat(std::span<const std::uint8_t>(head.data(), nRead));
}

const char* PictureFormatName(EPictureFormat nFormat) {
    switch (nFormat) {
    case EPictureFormat::GIF:
        return "GIF";
    case EPictureFormat::JPEG:
        return "JPEG";
    case EPictureFormat::PNG:
        return "PNG";
    case EPictureFormat::WEBP:
        return "WebP";
    case EPictureFormat::NOT_A_PICTURE:
        break;
    }
    return "not a picture";
}
