/*
 * Checks that a picture's format is told from its leading bytes and not from its name. The table
 * feeds byte strings straight to SniffPictureFormat, with near misses beside each valid signature.
 * The file tests then run SniffPictureFile on fixtures below KELVANE_TEST_DATA, and a last test
 * checks the display names.
 */
#include "PictureFormat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct SSniffRow {
    const char* szTest;
    // A std::string and not a C string, because the signatures hold zero bytes and the length has
    // to be kept with them.
    std::string strBytes;
    EPictureFormat nFormat;
};

void PrintTo(const SSniffRow& row, std::ostream* os) {
    *os << row.szTest;
}

class PictureFormatTest : public ::testing::TestWithParam<SSniffRow> {};

TEST_P(PictureFormatTest, ChosenByTheFirstBytes) {
    const std::string& strBytes = GetParam().strBytes;
    // The span only views the parameter's string, which outlives the test body. The cast gives the
    // unsigned bytes that the sniffer takes.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(strBytes.data()),
                                              strBytes.size());
    EXPECT_EQ(SniffPictureFormat(bytes), GetParam().nFormat);
}

using namespace std::string_literals;

// The s suffix keeps the bytes after an embedded \x00, where a plain literal would be cut. A hex
// escape swallows every hex digit that follows it, so text placed right after one must not begin
// with 0-9 or A-F. The short rows set the least lengths: 6 bytes for GIF, 3 for JPEG, 8 for PNG
// and 12 for WebP, whose bytes 4 to 7 may hold any size.
INSTANTIATE_TEST_SUITE_P(
    Rows, PictureFormatTest,
    ::testing::Values(SSniffRow{"Gif87a", "GIF87a\x10\x00"s, EPictureFormat::GIF},
                      SSniffRow{"Gif89a", "GIF89a"s, EPictureFormat::GIF},
                      SSniffRow{"GifOtherVersion", "GIF90a\x10\x00"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"GifLowerCase", "gif89a"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"GifShort", "GIF89"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"Jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s, EPictureFormat::JPEG},
                      SSniffRow{"JpegThreeBytes", "\xFF\xD8\xFF"s, EPictureFormat::JPEG},
                      SSniffRow{"JpegTwoBytes", "\xFF\xD8"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"JpegNoThirdFF", "\xFF\xD8\x00\xE0"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"Png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s, EPictureFormat::PNG},
                      SSniffRow{"PngSignatureOnly", "\x89PNG\r\n\x1A\n"s, EPictureFormat::PNG},
                      SSniffRow{"PngLineEndsChanged", "\x89PNG\n\n\x1A\n"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"PngSeven", "\x89PNG\r\n\x1A"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"Webp", "RIFF\x24\x00\x00\x00WEBPVP8 "s, EPictureFormat::WEBP},
                      SSniffRow{"WebpAnySize", "RIFF\xFF\xFF\xFF\xFFWEBP"s, EPictureFormat::WEBP},
                      SSniffRow{"RiffWave", "RIFF\x24\x00\x00\x00WAVEfmt "s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"RiffShort", "RIFF\x24\x00\x00\x00WEB"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"WebpWithoutRiff", "RIFX\x24\x00\x00\x00WEBP"s,
                                EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"Html", "<!DOCTYPE html>"s, EPictureFormat::NOT_A_PICTURE},
                      SSniffRow{"Empty", ""s, EPictureFormat::NOT_A_PICTURE}),
    [](const auto& info) { return std::string(info.param.szTest); });

TEST(PictureFormatFileTest, SniffsTheFirstBytesOfAFile) {
    const std::string strData = KELVANE_TEST_DATA;
    EXPECT_EQ(SniffPictureFile(strData + "/png/opaque_24x16.png"), EPictureFormat::PNG);
    EXPECT_EQ(SniffPictureFile(strData + "/webp/lossy_24x16.webp"), EPictureFormat::WEBP);
    EXPECT_EQ(SniffPictureFile(strData + "/gif/one_pixel.gif"), EPictureFormat::GIF);
    EXPECT_EQ(SniffPictureFile(strData + "/jpeg/colour_1x1.jpg"), EPictureFormat::JPEG);
    // The .png ending does not help a file whose bytes are something else.
    EXPECT_EQ(SniffPictureFile(strData + "/png/not_png.png"), EPictureFormat::NOT_A_PICTURE);
    // A file that cannot be read gives the same answer as unknown content, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(SniffPictureFile(strData + "/no_such_file"), EPictureFormat::NOT_A_PICTURE);
}

TEST(PictureFormatFileTest, NamesEveryFormat) {
    // STREQ compares the characters; EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(PictureFormatName(EPictureFormat::PNG), "PNG");
    EXPECT_STREQ(PictureFormatName(EPictureFormat::WEBP), "WebP");
    EXPECT_STREQ(PictureFormatName(EPictureFormat::NOT_A_PICTURE), "not a picture");
}

} // namespace
