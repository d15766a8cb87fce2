#pragma once

#include <cstdint>
#include <span>
#include <string>

// The format a downloaded file holds, told by its first bytes and never by its address.
enum class EPictureFormat { NOT_A_PICTURE, GIF, JPEG, PNG, WEBP };

// "GIF87a"/"GIF89a" GIF, FF D8 FF JPEG, the 8-byte PNG signature PNG, "RIFF" + 4 bytes + "WEBP" WebP;
// anything else, a short input included, is not a picture.
EPictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes);

// The same test on the first bytes of a file; a file that cannot be read is not a picture.
EPictureFormat SniffPictureFile(const std::string& strPath);

// "GIF", "JPEG", "PNG", "WebP" or "not a picture", for traces.
const char* PictureFormatName(EPictureFormat nFormat);
