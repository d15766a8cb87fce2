/*
 * Checks the JPEG layer's decode into 32-bit pixels against its decode into R, G, B bytes.
 * ExpectSameAsRGB runs both over the same bytes and compares outcome, sizes, last error and
 * pixels; its input comes from the fixture directory or from pictures that Encode builds in memory
 * with libjpeg. The 32-bit decode asks its caller for memory through a callback, so GiveBuffer and
 * SBuffer also serve to count the calls, refuse the memory or drop the run flag at that moment.
 * The last tests use this to reach the failure paths.
 */
#include "JpegLayer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

namespace {

std::string Fixture(const std::string& name) {
    return std::string(KELVANE_TEST_DATA) + "/jpeg/" + name;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SDecode {
    bool bPicture = false;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    int nError = -1;
    std::vector<std::uint32_t> pixels;
};

// The R, G, B decode, its bytes packed as 0xffRRGGBB.
SDecode DecodeRGB(SJpegHandle* hJpeg) {
    SDecode result;
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, result.nWidth, result.nHeight);
    // Taken straight after the decode, before another call into the layer could replace it.
    result.nError = JpegGetLastError();
    result.bPicture = pRGB != nullptr;
    // The sizes may be set though no picture came back, so the pointer is tested as well. Widening
    // the width first keeps the product out of 32-bit arithmetic.
    for (std::size_t i = 0; pRGB && i < std::size_t{result.nWidth} * result.nHeight; ++i) {
        const unsigned char* p = pRGB + i * 3;
        // Bytes 0x12, 0x34, 0x56 become 0xff123456.
        result.pixels.push_back(0xff000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
    JpegFreeBuffer(pRGB);
    return result;
}

// A buffer of the test's own for the 32-bit decode, filled with a colour no decode writes, so that
// a pixel left unset shows.
struct SBuffer {
    std::vector<std::uint32_t> pixels;
    int nCalls = 0;
    bool bRefuse = false;
    // When set, the flag to clear as the buffer is asked for.
    std::atomic<bool>* pbDropOnCall = nullptr;
};

// The call is counted before a refusal, so nCalls includes refused requests. The pointer returned
// stays good only while buffer.pixels is not resized, and a second call would replace the
// contents.
std::uint32_t* GiveBuffer(void* pContext, std::uint32_t nWidth, std::uint32_t nHeight) {
    SBuffer& buffer = *static_cast<SBuffer*>(pContext);
    ++buffer.nCalls;
    if (buffer.pbDropOnCall != nullptr) {
        buffer.pbDropOnCall->store(false);
    }
    if (buffer.bRefuse) {
        return nullptr;
    }
    // The top byte is 0 here and 0xff in every pixel DecodeRGB packs, so a pixel left unset cannot
    // compare equal.
    buffer.pixels.assign(std::size_t{nWidth} * nHeight, 0x00123456u);
    return buffer.pixels.data();
}

SDecode DecodePixels(SJpegHandle* hJpeg, SBuffer& buffer) {
    SDecode result;
    result.bPicture = JpegDecodeToPixels(hJpeg, &GiveBuffer, &buffer, result.nWidth, result.nHeight);
    result.nError = JpegGetLastError();
    // A failed decode leaves pixels empty, as DecodeRGB does, so two failures compare equal
    // whatever was written to the buffer.
    if (result.bPicture) {
        result.pixels = buffer.pixels;
    }
    return result;
}

void ExpectSameAsRGB(const std::vector<unsigned char>& bytes) {
    // data() of an empty vector may be null; this gives an empty file a real address with size 0.
    static const unsigned char kNone = 0;
    const unsigned char* pData = bytes.empty() ? &kNone : bytes.data();
    SJpegHandle* hRGB = JpegOpenMemory(pData, bytes.size());
    const SDecode rgb = DecodeRGB(hRGB);
    JpegClose(hRGB);
    // A second handle over the same bytes, so that this decode starts from the beginning.
    SJpegHandle* hPixels = JpegOpenMemory(pData, bytes.size());
    SBuffer buffer;
    const SDecode got = DecodePixels(hPixels, buffer);
    JpegClose(hPixels);
    EXPECT_EQ(got.bPicture, rgb.bPicture);
    EXPECT_EQ(got.nWidth, rgb.nWidth);
    EXPECT_EQ(got.nHeight, rgb.nHeight);
    EXPECT_EQ(got.nError, rgb.nError);
    EXPECT_LE(buffer.nCalls, 1);
    // The buffer is asked for exactly when there is a picture; a decode that fails must do so
    // without asking.
    EXPECT_EQ(buffer.nCalls == 1, rgb.bPicture);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
    EXPECT_TRUE(got.pixels == rgb.pixels) << "pixels differ from the R, G, B decode";
}

// Every fixture, good or broken, gives in 32-bit pixels what it gives in R, G, B bytes: the same
// outcome, sizes and last error, and the same colours in every pixel.
TEST(JpegPixelsTest, EveryFixtureDecodesAsItsRGBDecode) {
    int nFixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Fixture(""))) {
        SCOPED_TRACE(entry.path().string());
        ExpectSameAsRGB(ReadBytes(entry.path().string()));
        ++nFixtures;
    }
    // Without this, an almost empty fixture directory would pass unnoticed.
    EXPECT_GT(nFixtures, 15);
}

// Pictures libjpeg's encoder makes in memory: long rows reach the vector code of every conversion.
struct SEncodedRow {
    const char* szName;
    int nComponents;
    J_COLOR_SPACE inSpace;
    J_COLOR_SPACE fileSpace;
    JDIMENSION nWidth, nHeight;
    int nSampling; // horizontal and vertical sampling of the first component; 0 for the default
    bool bProgressive;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// row.
void PrintTo(const SEncodedRow& row, std::ostream* os) {
    *os << row.szName;
}

std::vector<unsigned char> Encode(const SEncodedRow& row) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal encoder error, so no failure returns to the
    // code below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* pOut = nullptr;
    unsigned long nSize = 0;
    // With a null pointer to start from, libjpeg allocates the output itself and the caller must
    // free it.
    jpeg_mem_dest(&cinfo, &pOut, &nSize);
    cinfo.image_width = row.nWidth;
    cinfo.image_height = row.nHeight;
    cinfo.input_components = row.nComponents;
    cinfo.in_color_space = row.inSpace;
    jpeg_set_defaults(&cinfo);
    // The order matters: jpeg_set_defaults picks a file colour space that this call replaces, and
    // this call resets the sampling factors that are changed next.
    jpeg_set_colorspace(&cinfo, row.fileSpace);
    if (row.nSampling != 0) {
        cinfo.comp_info[0].h_samp_factor = row.nSampling;
        cinfo.comp_info[0].v_samp_factor = row.nSampling;
    }
    if (row.bProgressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> samples(std::size_t{row.nWidth} * row.nComponents);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::size_t y = cinfo.next_scanline;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // A ramp with steps between blocks of 40 samples by 30 rows. For i = 80, y = 60: 560 +
            // 180 + 2 * 2 * 50 = 940, and 940 % 256 = 172.
            samples[i] = static_cast<JSAMPLE>((i * 7 + y * 3 + (i / 40) * (y / 30) * 50) % 256);
        }
        JSAMPROW pRow = samples.data();
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    // pOut and nSize are final only after this call. Destroying the compressor does not free the
    // output, hence the copy and the free below.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> bytes(pOut, pOut + nSize);
    std::free(pOut);
    return bytes;
}

class JpegPixelsEncodedTest : public ::testing::TestWithParam<SEncodedRow> {};

TEST_P(JpegPixelsEncodedTest, DecodesAsItsRGBDecode) {
    ExpectSameAsRGB(Encode(GetParam()));
}

// Odd sizes leave partial blocks at the edges: 333 x 217 with sampling 2 has 167 x 109 chroma
// samples.
INSTANTIATE_TEST_SUITE_P(
    Rows, JpegPixelsEncodedTest,
    ::testing::Values(SEncodedRow{"Subsampled420", 3, JCS_RGB, JCS_YCbCr, 333, 217, 2, false},
                      SEncodedRow{"Full444", 3, JCS_RGB, JCS_YCbCr, 301, 45, 1, false},
                      SEncodedRow{"Progressive420", 3, JCS_RGB, JCS_YCbCr, 250, 130, 2, true},
                      SEncodedRow{"RgbColourSpace", 3, JCS_RGB, JCS_RGB, 129, 40, 0, false},
                      SEncodedRow{"Gray", 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 211, 50, 0, false},
                      SEncodedRow{"Cmyk", 4, JCS_CMYK, JCS_CMYK, 150, 33, 0, false},
                      SEncodedRow{"Ycck", 4, JCS_CMYK, JCS_YCCK, 97, 20, 0, false},
                      SEncodedRow{"TwoComponentsBlack", 2, JCS_UNKNOWN, JCS_UNKNOWN, 9, 5, 0, false}),
    [](const auto& info) { return std::string(info.param.szName); });

// A refused buffer fails the decode as a picture too large does, once the sizes are known.
TEST(JpegPixelsTest, RefusedBufferGivesNoPicture) {
    const std::vector<unsigned char> bytes = ReadBytes(Fixture("colour_64x48.jpg"));
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
    SBuffer buffer;
    buffer.bRefuse = true;
    const SDecode got = DecodePixels(hJpeg, buffer);
    JpegClose(hJpeg);
    EXPECT_FALSE(got.bPicture);
    EXPECT_EQ(got.nError, 1);
    EXPECT_EQ(got.nWidth, 64u);
    EXPECT_EQ(got.nHeight, 48u);
    EXPECT_EQ(buffer.nCalls, 1);
}

// The flag dropping between the buffer and the first row ends the decode while reading rows.
TEST(JpegPixelsTest, FlagDroppedOnceTheBufferIsGivenStopsTheRows) {
    const std::vector<unsigned char> bytes = ReadBytes(Fixture("colour_64x48.jpg"));
    std::atomic<bool> bRunning{true};
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
    JpegSetRunFlag(hJpeg, &bRunning);
    SBuffer buffer;
    // The decode starts with the flag still true, and GiveBuffer clears it, so the stop must be
    // noticed after the buffer was handed over.
    buffer.pbDropOnCall = &bRunning;
    const SDecode got = DecodePixels(hJpeg, buffer);
    JpegClose(hJpeg);
    EXPECT_FALSE(got.bPicture);
    EXPECT_EQ(got.nError, 3);
    EXPECT_EQ(buffer.nCalls, 1);
}

TEST(JpegPixelsTest, NullHandleOrBufferFunctionIsRefused) {
    std::uint32_t nWidth = 0, nHeight = 0;
    SBuffer buffer;
    EXPECT_FALSE(JpegDecodeToPixels(nullptr, &GiveBuffer, &buffer, nWidth, nHeight));
    EXPECT_EQ(JpegGetLastError(), 5);
    const std::vector<unsigned char> bytes = ReadBytes(Fixture("colour_1x1.jpg"));
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
    // The handle is valid here, so the missing function is the only cause, and its error differs
    // from the null handle's.
    EXPECT_FALSE(JpegDecodeToPixels(hJpeg, nullptr, nullptr, nWidth, nHeight));
    EXPECT_EQ(JpegGetLastError(), 38);
    JpegClose(hJpeg);
    EXPECT_EQ(buffer.nCalls, 0);
}

} // namespace
