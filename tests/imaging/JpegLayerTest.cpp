/*
 * Tests the JPEG layer from the outside: each decode opens a handle on a file or a block of
 * memory, asks for R, G, B bytes and reads the calling thread's last error before closing the
 * handle. Pixels are checked against an independent libjpeg decode or a file decode, while tables
 * of rows fix the size and error expected for good, damaged and oversized pictures. Pictures that
 * are awkward to store are built in memory or encoded to a temporary file. Other tests cover the
 * pixel and scan limits, the run flag that stops a decode, the picture loader's trace and the
 * conversion of single rows.
 */
#include "JpegLayer.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CollageImage.h"
#include "JpegConvert.h"
#include "JpegHandle.h"
#include "SharedGlobals.h"
#include "Trace.h"

namespace {

// An empty name gives the fixture directory itself, which the memory test walks.
std::string Fixture(const std::string& name) {
    return std::string(KELVANE_TEST_DATA) + "/jpeg/" + name;
}

// The layer hands out raw buffers that must go back through JpegFreeBuffer, so a plain unique_ptr,
// which would use delete, does not fit.
struct SFreeBuffer {
    void operator()(unsigned char* p) const { JpegFreeBuffer(p); }
};
using BufferPtr = std::unique_ptr<unsigned char, SFreeBuffer>;

// The error starts at -1 so that a result nobody filled in cannot pass for success, which is 0.
// The sizes start at 0, and the outcome tests rely on that to see whether a failed decode wrote
// them.
struct SLayerResult {
    BufferPtr pBuffer;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    int nError = -1;
};

// The loader's calling order: open, decode, close.
SLayerResult DecodeWithLayer(const std::string& path) {
    SLayerResult result;
    SJpegHandle* hJpeg = JpegOpenFile(path.c_str());
    result.pBuffer.reset(JpegDecodeToRGB(hJpeg, result.nWidth, result.nHeight));
    // The error has to be read before the close, because closing a null handle sets an error of
    // its own. For a missing file the open reports 2, the decode of the null handle replaces it
    // with 5, and 5 is what is kept here.
    result.nError = JpegGetLastError();
    JpegClose(hJpeg);
    return result;
}

// An independent decode with plain libjpeg: its standard file source and default parameters, one
// scanline at a time, then the program's rules to make R, G, B of it.
struct SReferenceError {
    // This must stay the first member: libjpeg knows only a pointer to it, and ReferenceErrorExit
    // casts that pointer back to the whole struct to reach the jump buffer.
    jpeg_error_mgr pub;
    std::jmp_buf jumpBack;
};

// libjpeg requires that error_exit does not return, and its default ends the process. Jumping back
// to ReferenceRows turns a broken picture into a failed expectation instead.
[[noreturn]] void ReferenceErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<SReferenceError*>(cinfo->err)->jumpBack, 1);
}

// Damaged fixtures make libjpeg warn, and its default handler would write those warnings to
// stderr.
void ReferenceSilence(j_common_ptr) {}

struct SReference {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::vector<unsigned char> rgb;
};

// Rows libjpeg hands back; fills what it reached before an error.
bool ReferenceRows(jpeg_decompress_struct& cinfo, SReferenceError& err, std::FILE* pFile,
                   std::vector<unsigned char>& samples, int& nComponents, std::uint32_t& nWidth,
                   std::uint32_t& nHeight) {
    // An error in a libjpeg call below lands here a second time with a nonzero value. Everything
    // needed afterwards lives in the caller and comes in by reference, and the only local is a
    // plain pointer, so the jump skips no destructor and the caller can still destroy cinfo.
    if (setjmp(err.jumpBack)) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, pFile);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    nWidth = cinfo.output_width;
    nHeight = cinfo.output_height;
    nComponents = cinfo.output_components;
    // Zeroing the samples gives rows that are never reached a defined value. The product is taken
    // as size_t, so it does not wrap at 32 bits.
    samples.assign(std::size_t{nWidth} * nHeight * nComponents, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each call delivers one row and advances output_scanline, so the target is worked out
        // afresh from it; rows are packed without padding.
        JSAMPROW row = samples.data() + std::size_t{cinfo.output_scanline} * nWidth * nComponents;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // jpeg_finish_decompress is deliberately not reached from here: second_sof.jpg yields all its
    // rows and fails only while finishing, and this reference must still count it as decoded.
    return true;
}

SReference DecodeWithLibjpeg(const std::string& path) {
    SReference ref;
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return ref;
    }
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to release if the error jump
    // comes before the object has been created.
    jpeg_decompress_struct cinfo{};
    SReferenceError err{};
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // through it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReferenceErrorExit;
    err.pub.output_message = ReferenceSilence;
    std::vector<unsigned char> samples;
    int nComponents = 0;
    const bool bOk = ReferenceRows(cinfo, err, pFile, samples, nComponents, ref.nWidth, ref.nHeight);
    const J_COLOR_SPACE fileSpace = cinfo.jpeg_color_space;
    jpeg_destroy_decompress(&cinfo);
    std::fclose(pFile);
    EXPECT_TRUE(bOk) << path;
    const std::size_t nPixels = std::size_t{ref.nWidth} * ref.nHeight;
    // The zero fill is also the result for a component count that no branch below handles: such a
    // picture comes out black.
    ref.rgb.assign(nPixels * 3, 0);
    for (std::size_t i = 0; i < nPixels; ++i) {
        const unsigned char* s = samples.data() + i * nComponents;
        unsigned char* d = ref.rgb.data() + i * 3;
        if (nComponents == 3) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        } else if (nComponents == 1) {
            d[0] = d[1] = d[2] = s[0];
        } else if (nComponents == 4) {
            // libjpeg gives CMYK samples by default for both of these file spaces, so one rule
            // serves both.
            EXPECT_TRUE(fileSpace == JCS_CMYK || fileSpace == JCS_YCCK);
            for (int c = 0; c < 3; ++c) {
                // K scales each colour, and the integer division rounds down: samples 10, 20, 30
                // with K 128 give 5, 10, 15. K 255 leaves the colours as they are and K 0 makes
                // the pixel black.
                d[c] = static_cast<unsigned char>(s[c] * s[3] / 255);
            }
        }
    }
    return ref;
}

void ExpectSameAsLibjpeg(const std::string& path) {
    const SReference ref = DecodeWithLibjpeg(path);
    const SLayerResult got = DecodeWithLayer(path);
    ASSERT_NE(got.pBuffer, nullptr);
    // The sizes must agree before the copy below, which takes the reference's byte count from the
    // layer's buffer and would run past the end of a smaller picture.
    ASSERT_EQ(got.nWidth, ref.nWidth);
    ASSERT_EQ(got.nHeight, ref.nHeight);
    const std::vector<unsigned char> bytes(got.pBuffer.get(), got.pBuffer.get() + ref.rgb.size());
    // Comparing inside EXPECT_TRUE reports one line on a mismatch; EXPECT_EQ would print parts of
    // both vectors.
    EXPECT_TRUE(bytes == ref.rgb) << "pixels differ from libjpeg's in " << path;
}

class JpegMatchesLibjpegTest : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegMatchesLibjpegTest, PixelExact) {
    ExpectSameAsLibjpeg(Fixture(GetParam()));
}

// The truncated files belong here too, because libjpeg only warns about missing data and fills in
// the rest, and the layer must fill it in the same way.
INSTANTIATE_TEST_SUITE_P(Fixtures, JpegMatchesLibjpegTest,
                         ::testing::Values("colour_64x48.jpg", "colour_37x23_odd.jpg", "colour_444_16x16.jpg",
                                           "colour_422_40x24.jpg", "colour_1x1.jpg", "progressive_64x48.jpg",
                                           "gray_3x2.jpg", "gray_40x30.jpg", "cmyk_24x16.jpg",
                                           "truncated_half.jpg", "truncated_progressive.jpg",
                                           "trailing_junk.jpg", "second_sof.jpg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the part from the dot on is cut: colour_1x1.jpg becomes
                             // colour_1x1.
                             return name.substr(0, name.find('.'));
                         });

// What the layer returns for each fixture, in the loader's calling order.
struct SOutcomeRow {
    const char* szName;
    const char* szFile;
    bool bBuffer;
    std::uint32_t nWidth, nHeight;
    int nError;
};

class JpegOutcomeTest : public ::testing::TestWithParam<SOutcomeRow> {};

TEST_P(JpegOutcomeTest, BufferSizeAndLastError) {
    const SOutcomeRow& row = GetParam();
    const SLayerResult got = DecodeWithLayer(Fixture(row.szFile));
    EXPECT_EQ(got.pBuffer != nullptr, row.bBuffer);
    EXPECT_EQ(got.nWidth, row.nWidth);
    EXPECT_EQ(got.nHeight, row.nHeight);
    EXPECT_EQ(got.nError, row.nError);
}

// Sizes tell how far a failed decode came. They stay 0 when the header or the start fails, but are
// reported when the picture is refused as too large: 8193 x 4096 is 33,558,528 pixels, 4096 over
// the bound. second_sof.jpg is the one row with both a buffer and an error, so callers cannot take
// a nonzero error to mean that no picture came.
INSTANTIATE_TEST_SUITE_P(
    Rows, JpegOutcomeTest,
    ::testing::Values(SOutcomeRow{"Colour", "colour_64x48.jpg", true, 64, 48, 0},
                      SOutcomeRow{"Gray", "gray_3x2.jpg", true, 3, 2, 0},
                      SOutcomeRow{"Cmyk", "cmyk_24x16.jpg", true, 24, 16, 0},
                      SOutcomeRow{"TruncatedDecodesWithoutError", "truncated_half.jpg", true, 64, 48, 0},
                      SOutcomeRow{"TruncatedProgressive", "truncated_progressive.jpg", true, 64, 48, 0},
                      SOutcomeRow{"TrailingJunkIgnored", "trailing_junk.jpg", true, 64, 48, 0},
                      SOutcomeRow{"ErrorWhileFinishingKeepsRows", "second_sof.jpg", true, 64, 48, 3},
                      SOutcomeRow{"EmptyFile", "empty.jpg", false, 0, 0, 9},
                      SOutcomeRow{"StartOfImageOnly", "soi_only.jpg", false, 0, 0, 9},
                      SOutcomeRow{"NotAJpeg", "not_a_jpeg.jpg", false, 0, 0, 9},
                      SOutcomeRow{"StartFailsLeavingTheSizes", "bad_second_scan.jpg", false, 0, 0, 9},
                      SOutcomeRow{"HugeClaimRefused", "huge_65000x65000.jpg", false, 65000, 65000, 1},
                      SOutcomeRow{"OneColumnOverLimit", "over_limit_8193x4096.jpg", false, 8193, 4096, 1},
                      SOutcomeRow{"MissingFile", "no_such_file.jpg", false, 0, 0, 5}),
    [](const auto& info) { return std::string(info.param.szName); });

// ---------------------------------------------------------------- decoding from memory

std::vector<unsigned char> ReadBytes(const std::string& path) {
    // A file that cannot be opened gives the same empty vector as an empty file, so a wrong path
    // shows up only in the checks made on the decode.
    std::vector<unsigned char> bytes;
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        return bytes;
    }
    unsigned char piece[4096];
    std::size_t nRead;
    while ((nRead = std::fread(piece, 1, sizeof piece, pFile)) > 0) {
        bytes.insert(bytes.end(), piece, piece + nRead);
    }
    std::fclose(pFile);
    return bytes;
}

SLayerResult DecodeFromMemory(const std::vector<unsigned char>& bytes) {
    SLayerResult result;
    // An empty vector may hold no storage; the input still needs a valid address.
    static const unsigned char kNone = 0;
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.empty() ? &kNone : bytes.data(), bytes.size());
    result.pBuffer.reset(JpegDecodeToRGB(hJpeg, result.nWidth, result.nHeight));
    result.nError = JpegGetLastError();
    JpegClose(hJpeg);
    return result;
}

// The directory is walked rather than listed, so a new fixture is covered as soon as it is added,
// broken ones included.
TEST(JpegMemoryTest, EveryFixtureDecodesFromMemoryAsFromItsFile) {
    int nFixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Fixture(""))) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const SLayerResult fromFile = DecodeWithLayer(path);
        const SLayerResult fromMemory = DecodeFromMemory(ReadBytes(path));
        // This has to be an ASSERT: with only one of the two buffers present, the memcmp below
        // would be given a null pointer.
        ASSERT_EQ(fromMemory.pBuffer != nullptr, fromFile.pBuffer != nullptr);
        EXPECT_EQ(fromMemory.nWidth, fromFile.nWidth);
        EXPECT_EQ(fromMemory.nHeight, fromFile.nHeight);
        EXPECT_EQ(fromMemory.nError, fromFile.nError);
        if (fromFile.pBuffer != nullptr) {
            const std::size_t nBytes = std::size_t{fromFile.nWidth} * fromFile.nHeight * 3;
            EXPECT_EQ(std::memcmp(fromMemory.pBuffer.get(), fromFile.pBuffer.get(), nBytes), 0);
        }
        ++nFixtures;
    }
    // Without a lower bound on the count, an empty directory would let the test pass with nothing
    // compared.
    EXPECT_GT(nFixtures, 15);
}

// Null data is refused at the open whatever size is given, whereas zero bytes at a valid address
// do open and fail only in the decode.
TEST(JpegMemoryTest, NullDataCannotBeOpened) {
    EXPECT_EQ(JpegOpenMemory(nullptr, 0), nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
    EXPECT_EQ(JpegOpenMemory(nullptr, 10), nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
}

TEST(JpegLayerTest, LowerPixelLimitRefusesLargerPictures) {
    const std::vector<unsigned char> bytes = ReadBytes(Fixture("colour_64x48.jpg"));
    constexpr std::uint64_t kPixels = std::uint64_t{64} * 48;
    // The limit is inclusive: 64 x 48 is 3072 pixels, which passes at 3072 and is refused with
    // error 1 at 3071. The sizes are reported in both cases.
    for (const std::uint64_t nLimit : {kPixels, kPixels - 1}) {
        SCOPED_TRACE(nLimit);
        SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
        JpegSetMaxPixels(hJpeg, nLimit);
        std::uint32_t nWidth = 0, nHeight = 0;
        const BufferPtr pBuffer(JpegDecodeToRGB(hJpeg, nWidth, nHeight));
        const int nError = JpegGetLastError();
        JpegClose(hJpeg);
        EXPECT_EQ(pBuffer != nullptr, nLimit == kPixels);
        EXPECT_EQ(nError, nLimit == kPixels ? 0 : 1);
        EXPECT_EQ(nWidth, 64u);
        EXPECT_EQ(nHeight, 48u);
    }
}

// ---------------------------------------------------------------- many scans and the run flag

// A progressive gray picture whose coefficients are all zero: one DC scan, then nScans - 1 scans of
// the whole AC band, each a few runs of end-of-band codes. Tiny to store, yet every scan is a pass
// over all of the picture's blocks.
std::vector<unsigned char> ManyScanJpeg(std::uint16_t nWidth, std::uint16_t nHeight, int nScans) {
    std::vector<unsigned char> out = {0xFF, 0xD8};
    auto append = [&out](std::initializer_list<unsigned char> bytes) { out.insert(out.end(), bytes); };
    // Quantisation table 0, all ones.
    append({0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    // Progressive frame: 8 bits, height, width, one component (id 1, 1 x 1 sampling, table 0).
    append({0xFF, 0xC2, 0x00, 0x0B, 0x08, static_cast<unsigned char>(nHeight >> 8),
            static_cast<unsigned char>(nHeight & 0xFF), static_cast<unsigned char>(nWidth >> 8),
            static_cast<unsigned char>(nWidth & 0xFF), 0x01, 0x01, 0x11, 0x00});
    // Huffman tables of one 1-bit code "0": DC difference category 0, and AC symbol 0xE0, a run of
    // 2^14 (+ 14 extra bits, all zero) blocks that end their band at once.
    for (const unsigned char nClassSymbol : {0x00, 0x10}) {
        append({0xFF, 0xC4, 0x00, 0x14, nClassSymbol, 0x01});
        out.insert(out.end(), 15, 0);
        out.push_back(nClassSymbol == 0x00 ? 0x00 : 0xE0);
    }
    // Partly filled blocks count as whole ones. A 16 x 16 picture has 2 x 2 = 4 blocks, and 4096 x
    // 4096 has 512 x 512 = 262,144.
    const std::size_t nBlocks = std::size_t{(nWidth + 7u) / 8u} * ((nHeight + 7u) / 8u);
    // DC scan: one zero bit a block.
    append({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    out.insert(out.end(), (nBlocks + 7) / 8, 0);
    // The number of runs is rounded up in the same way: 262,144 blocks need 16 runs, or 240 bits,
    // so each further scan of a 4096 x 4096 picture costs only 30 bytes after its 10-byte header.
    const std::size_t nRuns = (nBlocks + 16383) / 16384;
    // Counting starts at 1 because the DC scan was the first; nScans of 1 therefore writes no AC
    // scan at all.
    for (int i = 1; i < nScans; ++i) {
        // AC band 1 to 63, first pass: 15 zero bits a run.
        append({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00});
        out.insert(out.end(), (nRuns * 15 + 7) / 8, 0);
    }
    append({0xFF, 0xD9});
    return out;
}

// The flag is handed over by address before the decode starts, so it must outlive the decode. A
// null pointer decodes with no flag to watch.
SLayerResult DecodeWatching(const std::vector<unsigned char>& bytes, const std::atomic<bool>* pbRunning) {
    SLayerResult result;
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
    JpegSetRunFlag(hJpeg, pbRunning);
    result.pBuffer.reset(JpegDecodeToRGB(hJpeg, result.nWidth, result.nHeight));
    result.nError = JpegGetLastError();
    JpegClose(hJpeg);
    return result;
}

struct SScanRow {
    const char* szName;
    int nScans;
    bool bBuffer;
    int nError;
};

// GoogleTest would otherwise print a failing row as raw bytes.
void PrintTo(const SScanRow& row, std::ostream* pStream) {
    *pStream << row.szName;
}

class JpegScanLimitTest : public ::testing::TestWithParam<SScanRow> {};

// The limit is inclusive, with 1000 scans decoded and 1001 refused. A refused picture leaves the
// width at 0, unlike one refused for its pixel count.
TEST_P(JpegScanLimitTest, RefusesMoreThanAThousandScans) {
    const SScanRow& row = GetParam();
    const SLayerResult got = DecodeWatching(ManyScanJpeg(16, 16, row.nScans), nullptr);
    EXPECT_EQ(got.pBuffer != nullptr, row.bBuffer);
    EXPECT_EQ(got.nError, row.nError);
    EXPECT_EQ(got.nWidth, row.bBuffer ? 16u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, JpegScanLimitTest,
                         ::testing::Values(SScanRow{"TwoScans", 2, true, 0},
                                           SScanRow{"AThousandScans", 1000, true, 0},
                                           SScanRow{"OneScanMore", 1001, false, 9},
                                           SScanRow{"FourThousandScans", 4000, false, 9}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(JpegRunFlagTest, DecodeRunsToItsEndWhileTheFlagHolds) {
    const std::atomic<bool> bRunning{true};
    const SLayerResult got = DecodeWatching(ManyScanJpeg(64, 48, 10), &bRunning);
    ASSERT_NE(got.pBuffer, nullptr);
    EXPECT_EQ(got.nError, 0);
}

// A decode that is stopped reports 9, the same error as a picture libjpeg cannot start, so the
// code alone does not tell the two apart.
TEST(JpegRunFlagTest, DroppedFlagGivesNoPicture) {
    const std::atomic<bool> bRunning{false};
    const SLayerResult got = DecodeWatching(ManyScanJpeg(64, 48, 10), &bRunning);
    EXPECT_EQ(got.pBuffer, nullptr);
    EXPECT_EQ(got.nError, 9);
}

// A picture that takes libjpeg seconds (a thousand passes over 16 megapixels) ends soon after another
// thread drops the flag, whether the decode is then starting or absorbing its scans.
TEST(JpegRunFlagTest, DroppingTheFlagFromAnotherThreadEndsTheDecode) {
    // A thousand scans is the most the layer accepts and 16 megapixels is within the pixel bound,
    // so the error 9 expected below can come only from the flag.
    const std::vector<unsigned char> bytes = ManyScanJpeg(4096, 4096, 1000);
    std::atomic<bool> bRunning{true};
    std::atomic<bool> bStarted{false};
    SLayerResult got;
    std::thread decoder([&] {
        bStarted.store(true);
        got = DecodeWatching(bytes, &bRunning);
    });
    // Waiting until the thread runs keeps the flag from being dropped before the decoder thread
    // has even begun.
    while (!bStarted.load()) {
        std::this_thread::yield();
    }
    bRunning.store(false);
    // The worker writes got without a lock; the join is what makes it readable here.
    decoder.join();
    EXPECT_EQ(got.pBuffer, nullptr);
    EXPECT_EQ(got.nError, 9);
}

// A caller can lower the bound but not raise it: 8192 x 4097 is just past 32 megapixels.
TEST(JpegLayerTest, HigherPixelLimitStaysAtThePictureBound) {
    const std::vector<unsigned char> bytes = ManyScanJpeg(8192, 4097, 1);
    SJpegHandle* hJpeg = JpegOpenMemory(bytes.data(), bytes.size());
    // Twice the bound would let this picture through if it were taken as given. Error 1 with the
    // sizes reported shows that the fixed bound still decided. One scan is enough, since the
    // refusal depends on the size alone.
    JpegSetMaxPixels(hJpeg, kMaxPicturePixels * 2);
    std::uint32_t nWidth = 0, nHeight = 0;
    const BufferPtr pBuffer(JpegDecodeToRGB(hJpeg, nWidth, nHeight));
    const int nError = JpegGetLastError();
    JpegClose(hJpeg);
    EXPECT_EQ(pBuffer, nullptr);
    EXPECT_EQ(nError, 1);
    EXPECT_EQ(nWidth, 8192u);
    EXPECT_EQ(nHeight, 4097u);
}

TEST(JpegLayerTest, GrayPixelsHaveThreeEqualBytes) {
    const SLayerResult got = DecodeWithLayer(Fixture("gray_3x2.jpg"));
    ASSERT_NE(got.pBuffer, nullptr);
    for (std::size_t i = 0; i < 6; ++i) {
        const unsigned char* p = got.pBuffer.get() + i * 3;
        EXPECT_EQ(p[0], p[1]) << i;
        EXPECT_EQ(p[1], p[2]) << i;
    }
}

TEST(JpegLayerTest, TruncatedPictureKeepsUpperRowsAndFillsTheRestGrey) {
    const SLayerResult full = DecodeWithLayer(Fixture("colour_64x48.jpg"));
    const SLayerResult cut = DecodeWithLayer(Fixture("truncated_half.jpg"));
    ASSERT_NE(full.pBuffer, nullptr);
    ASSERT_NE(cut.pBuffer, nullptr);
    // A row is 64 x 3 = 192 bytes with no padding, so the first eight rows are bytes 0 to 1535 and
    // the last row is bytes 9024 to 9215.
    const std::size_t nRow = std::size_t{64} * 3;
    // The first MCU row lies well before the cut; the last lies after it, where libjpeg decodes
    // empty blocks, mid-grey.
    for (std::size_t i = 0; i < nRow * 8; ++i) {
        ASSERT_EQ(cut.pBuffer.get()[i], full.pBuffer.get()[i]) << i;
    }
    for (std::size_t i = nRow * 47; i < nRow * 48; ++i) {
        ASSERT_EQ(cut.pBuffer.get()[i], 128) << i;
    }
}

// 8192 x 4096 is 33,554,432 pixels, exactly the bound, which is therefore inclusive; the outcome
// table has the fixture one column wider that is refused.
TEST(JpegLayerTest, ExactlyThirtyTwoMegapixelsIsDecoded) {
    const SLayerResult got = DecodeWithLayer(Fixture("at_limit_8192x4096.jpg"));
    EXPECT_NE(got.pBuffer, nullptr);
    EXPECT_EQ(got.nWidth, 8192u);
    EXPECT_EQ(got.nHeight, 4096u);
    EXPECT_EQ(got.nError, 0);
}

TEST(JpegLayerTest, MissingFileFailsAtEachStep) {
    SJpegHandle* hJpeg = JpegOpenFile(Fixture("no_such_file.jpg").c_str());
    EXPECT_EQ(hJpeg, nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
    // Odd starting values show that decoding a null handle leaves both sizes untouched rather than
    // setting them to 0.
    std::uint32_t nWidth = 77, nHeight = 88;
    EXPECT_EQ(JpegDecodeToRGB(hJpeg, nWidth, nHeight), nullptr);
    EXPECT_EQ(JpegGetLastError(), 5);
    EXPECT_EQ(nWidth, 77u);
    EXPECT_EQ(nHeight, 88u);
    JpegClose(nullptr);
    EXPECT_EQ(JpegGetLastError(), 5);
}

TEST(JpegLayerTest, NullOrEmptyPathCannotBeOpened) {
    EXPECT_EQ(JpegOpenFile(nullptr), nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
    EXPECT_EQ(JpegOpenFile(""), nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
}

// Each handle is filled in by hand with a single fault: a wrong first tag, a wrong second tag, an
// unknown source kind, then each of the three kinds without its source. The first three rows carry
// an open file, so a missing source cannot be the reason for their refusal. Error 38 sets these
// apart from a null handle, which gives 5.
TEST(JpegLayerTest, HandleWithWrongTagsOrNoSourceIsRefused) {
    std::FILE* pFile = std::fopen(Fixture("colour_64x48.jpg").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    const SJpegHandle rows[] = {
        {kJpegHandleTag1 ^ 1, kJpegHandleTag2, kJpegSourceFile, pFile, nullptr, 0, kMaxPicturePixels, nullptr,
         -1},
        {kJpegHandleTag1, 0, kJpegSourceFile, pFile, nullptr, 0, kMaxPicturePixels, nullptr, -1},
        {kJpegHandleTag1, kJpegHandleTag2, kJpegSourceDescriptor + 1, pFile, nullptr, 0, kMaxPicturePixels,
         nullptr, -1},
        {kJpegHandleTag1, kJpegHandleTag2, kJpegSourceFile, nullptr, nullptr, 0, kMaxPicturePixels, nullptr,
         -1},
        {kJpegHandleTag1, kJpegHandleTag2, kJpegSourceMemory, nullptr, nullptr, 0, kMaxPicturePixels, nullptr,
         -1},
        {kJpegHandleTag1, kJpegHandleTag2, kJpegSourceDescriptor, nullptr, nullptr, 0, kMaxPicturePixels,
         nullptr, -1},
    };
    for (const SJpegHandle& row : rows) {
        // The decode takes a pointer to a handle it may change, so it is given a copy of the const
        // row.
        SJpegHandle handle = row;
        std::uint32_t nWidth = 0, nHeight = 0;
        EXPECT_EQ(JpegDecodeToRGB(&handle, nWidth, nHeight), nullptr);
        EXPECT_EQ(JpegGetLastError(), 38);
    }
    // The handles live on the stack and never go to JpegClose, so the test closes the file itself.
    std::fclose(pFile);
}

TEST(JpegLayerTest, LastErrorBelongsToEachThread) {
    EXPECT_EQ(DecodeWithLayer(Fixture("not_a_jpeg.jpg")).nError, 9);
    int nFresh = -1, nAfter = -1;
    std::thread worker([&] {
        nFresh = JpegGetLastError();
        nAfter = DecodeWithLayer(Fixture("colour_64x48.jpg")).nError;
        JpegClose(nullptr);
        // Both readings are packed into one number: a clean decode gives 0 and closing a null
        // handle gives 5, so 0 x 100 + 5 = 5. A decode that failed with 9 would show as 905.
        nAfter = nAfter * 100 + JpegGetLastError();
    });
    worker.join();
    EXPECT_EQ(nFresh, 0);
    EXPECT_EQ(nAfter, 5);
    // The 9 from the first decode is still there, so neither the worker's errors nor the close of
    // a valid handle has replaced it.
    EXPECT_EQ(JpegGetLastError(), 9);
}

TEST(JpegLayerTest, FirstWarningOfADecodeGoesToTheTrace) {
    ::testing::internal::CaptureStderr();
    const SLayerResult got = DecodeWithLayer(Fixture("truncated_half.jpg"));
    // The capture ends before any assertion, so a failing ASSERT cannot return with stderr still
    // redirected for the tests that follow.
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(got.pBuffer, nullptr);
    // Later warnings of the same decode (the damaged data segment) are not written.
    EXPECT_EQ(trace, IsTraceEnabled() ? "Premature end of JPEG file\n" : "");
}

// ---------------------------------------------------------------- the picture loader's JPEG branch

struct SLoaderTraceRow {
    const char* szName;
    const char* szFile;
    const char* szText;
};

void PrintTo(const SLoaderTraceRow& row, std::ostream* pStream) {
    *pStream << row.szName;
}

class JpegLoaderTraceTest : public ::testing::TestWithParam<SLoaderTraceRow> {};

// The loader traces what went wrong first: a failed open, not the missing handle that the decode and
// the close then report.
TEST_P(JpegLoaderTraceTest, TracesTheFirstError) {
    const SLoaderTraceRow& row = GetParam();
    CCollageImage image;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(image.LoadJPEG(nullptr, Fixture(row.szFile)));
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // Two lines are expected, a fixed heading and then the text for the error; with tracing off
    // nothing may be written.
    EXPECT_EQ(trace,
              IsTraceEnabled() ? std::string("There was a JPG read error...\n") + row.szText + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JpegLoaderTraceTest,
    ::testing::Values(
        SLoaderTraceRow{"MissingFile", "no_such_file.jpg", "the file cannot be opened"},
        SLoaderTraceRow{"NotAJpeg", "not_a_jpeg.jpg", "libjpeg error while reading the header or starting"},
        SLoaderTraceRow{"HugeClaim", "huge_65000x65000.jpg", "out of memory, or a picture too large"}),
    [](const auto& info) { return std::string(info.param.szName); });

// The loader's decode watches the collage's run flag: with the collage off no picture comes.
TEST(JpegLoaderTest, DecodeEndsWhileTheCollageIsOff) {
    // The flag is shared by the whole process, so its value is kept here and put back at the end
    // for the tests that run later.
    const bool bWasRunning = g_bRunning.load();
    // The round with the flag up proves that the fixture loads, so a width of 0 in the second
    // round can be put down to the flag.
    for (const bool bRunning : {true, false}) {
        SCOPED_TRACE(bRunning);
        g_bRunning.store(bRunning);
        CCollageImage image;
        image.LoadJPEG(nullptr, Fixture("colour_64x48.jpg"));
        EXPECT_EQ(image.w, bRunning ? 64u : 0u);
    }
    g_bRunning.store(bWasRunning);
}

// Files libjpeg's own encoder makes for cases the fixtures cannot hold: a YCCK picture and one of
// two components.
class JpegEncodedFileTest : public ::testing::Test {
protected:
    // The path is empty when a test never called Encode. The file goes away even after a failed
    // assertion, because TearDown still runs.
    void TearDown() override {
        if (!m_strPath.empty()) {
            std::remove(m_strPath.c_str());
        }
    }

    void Encode(int nComponents, J_COLOR_SPACE inSpace, J_COLOR_SPACE fileSpace, JDIMENSION nWidth,
                JDIMENSION nHeight) {
        // The process id and the test's name keep tests running at the same time from writing to
        // one file.
        m_strPath = ::testing::TempDir() + "kelvane_jpeg_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jpg";
        std::FILE* pFile = std::fopen(m_strPath.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, pFile);
        cinfo.image_width = nWidth;
        cinfo.image_height = nHeight;
        cinfo.input_components = nComponents;
        cinfo.in_color_space = inSpace;
        // The defaults are derived from the input colour space, so that must be set first. They
        // also choose a file colour space, so jpeg_set_colorspace has to come after them to
        // replace it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_colorspace(&cinfo, fileSpace);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<JSAMPLE> row(std::size_t{nWidth} * nComponents);
        while (cinfo.next_scanline < cinfo.image_height) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The samples vary along the row and from row to row, so a shifted or swapped row
                // would show. Values wrap at 256: sample 7 of row 0 is 259 % 256 = 3.
                row[i] = static_cast<JSAMPLE>((i * 37 + std::size_t{cinfo.next_scanline} * 11) % 256);
            }
            JSAMPROW pRow = row.data();
            jpeg_write_scanlines(&cinfo, &pRow, 1);
        }
        // Finishing writes the last buffered data to the file, so it must come before fclose.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(pFile);
    }

    std::string m_strPath;
};

TEST_F(JpegEncodedFileTest, YcckFollowsTheCmykRule) {
    Encode(4, JCS_CMYK, JCS_YCCK, 20, 12);
    ExpectSameAsLibjpeg(m_strPath);
}

// Two components count as a success, with error 0 and the full size, yet no pixel is converted:
// the buffer is 9 x 5 x 3 = 135 zero bytes. The conversion table below has the matching case, a
// row accepted but left untouched.
TEST_F(JpegEncodedFileTest, TwoComponentsGiveBlackRows) {
    Encode(2, JCS_UNKNOWN, JCS_UNKNOWN, 9, 5);
    const SLayerResult got = DecodeWithLayer(m_strPath);
    ASSERT_NE(got.pBuffer, nullptr);
    EXPECT_EQ(got.nWidth, 9u);
    EXPECT_EQ(got.nHeight, 5u);
    EXPECT_EQ(got.nError, 0);
    constexpr std::size_t kBytes = std::size_t{9} * 5 * 3;
    const std::vector<unsigned char> bytes(got.pBuffer.get(), got.pBuffer.get() + kBytes);
    EXPECT_EQ(bytes, std::vector<unsigned char>(kBytes, 0));
}

// One row through the conversion rules: two pixels in, two R, G, B pixels out (0xEE where the
// row is left as it was).
struct SConvertRow {
    const char* szName;
    int nComponents;
    // Tells whether four components may be read as CMYK; without it a row of four is refused and
    // the result is false.
    bool bCmykFile;
    std::vector<unsigned char> in;
    bool bResult;
    std::vector<unsigned char> out;
};

class JpegConvertRowTest : public ::testing::TestWithParam<SConvertRow> {};

TEST_P(JpegConvertRowTest, Converts) {
    const SConvertRow& row = GetParam();
    std::vector<unsigned char> out(6, 0xEE);
    // The 2 is the width in pixels, so each input holds 2 x nComponents bytes and the output is
    // always 6.
    EXPECT_EQ(JpegConvertRow(row.in.data(), out.data(), 2, row.nComponents, row.bCmykFile), row.bResult);
    EXPECT_EQ(out, row.out);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JpegConvertRowTest,
    ::testing::Values(
        SConvertRow{
            "CmykFullInk", 4, true, {255, 128, 0, 255, 10, 20, 30, 128}, true, {255, 128, 0, 5, 10, 15}},
        SConvertRow{"CmykNoKIsBlack", 4, true, {255, 128, 7, 0, 1, 1, 1, 0}, true, {0, 0, 0, 0, 0, 0}},
        SConvertRow{"FourComponentsOtherSpace",
                    4,
                    false,
                    {1, 2, 3, 4, 5, 6, 7, 8},
                    false,
                    {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        SConvertRow{
            "TwoComponentsUntouched", 2, false, {9, 9, 9, 9}, true, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}}),
    [](const auto& info) { return std::string(info.param.szName); });

} // namespace
