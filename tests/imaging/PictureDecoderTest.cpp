/*
 * Table-driven test of ChoosePictureDecoder, which picks a decoder from a picture's address alone.
 * Each row holds an address and the expected decoder, and the one test body runs once per row.
 * Together the rows fix three rules: case does not matter, an ending counts only where its first
 * occurrence is also the end of the address, and .jpg and .gif are looked for independently.
 */
#include "PictureDecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct SDecoderRow {
    const char* szTest;
    const char* szName;
    EPictureDecoder nDecoder;
};

// GoogleTest finds this overload through the row type's namespace, so a failure shows the row's
// name.
void PrintTo(const SDecoderRow& row, std::ostream* os) {
    *os << row.szTest;
}

class PictureDecoderTest : public ::testing::TestWithParam<SDecoderRow> {};

TEST_P(PictureDecoderTest, ChosenByTheFirstOccurrenceOfTheEnding) {
    EXPECT_EQ(ChoosePictureDecoder(GetParam().szName), GetParam().nDecoder);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PictureDecoderTest,
    ::testing::Values(SDecoderRow{"LowerJpg", "http://host/pic.jpg", EPictureDecoder::JPEG},
                      SDecoderRow{"UpperJpg", "http://host/PIC.JPG", EPictureDecoder::JPEG},
                      SDecoderRow{"MixedCaseJpg", "http://host/pic.JpG", EPictureDecoder::JPEG},
                      SDecoderRow{"LowerGif", "http://host/pic.gif", EPictureDecoder::GIF},
                      SDecoderRow{"MixedCaseGif", "http://host/pic.gIf", EPictureDecoder::GIF},
                      SDecoderRow{"OnlyTheEnding", ".jpg", EPictureDecoder::JPEG},
                      SDecoderRow{"ShorterThanFour", "jpg", EPictureDecoder::NONE},
                      SDecoderRow{"Empty", "", EPictureDecoder::NONE},
                      SDecoderRow{"NoEnding", "http://host/picture", EPictureDecoder::NONE},
                      SDecoderRow{"Jpeg", "http://host/pic.jpeg", EPictureDecoder::NONE},
                      SDecoderRow{"FirstJpgNotAtTheEnd", "http://host/p.jpg/q.jpg", EPictureDecoder::NONE},
                      SDecoderRow{"FirstGifNotAtTheEnd", "http://host/p.GIF/q.gif", EPictureDecoder::NONE},
                      SDecoderRow{"GifInPathJpgAtEnd", "http://host/a.gif/b.jpg", EPictureDecoder::JPEG},
                      SDecoderRow{"JpgInPathGifAtEnd", "http://host/a.jpg/b.gif", EPictureDecoder::GIF},
                      SDecoderRow{"GifThenHtml", "http://host/pic.gif.html", EPictureDecoder::NONE},
                      SDecoderRow{"GifWithQuery", "http://host/pic.gif?size=2", EPictureDecoder::NONE}),
    [](const auto& info) { return std::string(info.param.szTest); });

} // namespace
