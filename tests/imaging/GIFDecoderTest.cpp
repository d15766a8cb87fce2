// The GIF decoder's own behaviour: its failure texts, code streams that end the image early, the
// size limit, the non-square note, the global colour table that outlives a decode, and decoders
// running side by side.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GIFDecoder.h"

namespace {

// Runs fixture files and small generated GIFs through the decoder and checks pixels, sizes and
// error text together. The Decode helpers gather these into a CDecoded, so most tests are a decode
// followed by comparisons; tables of cases drive the failure, stream and size tests. The last
// global colour table read is shared by every decoder in the process, so tests that use files
// without a table depend on the order of the decodes before them. Tests about text that stays in a
// decoder pass their own decoder instead of taking a new one.
std::string FixturePath(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/gif/" + strName;
}

// Stream buffer iterators take the raw bytes without skipping whitespace. A file that cannot be
// opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A snapshot of one decode. The pixels are filled in on success only; the text is copied either
// way.
struct CDecoded {
    std::vector<unsigned char> aRGB;
    bool bOk = false;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::string strError;
};

// Sizes start at values no decode gives, so that an untouched out parameter shows.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// Takes the decoder from the caller, so a test can run several decodes on one object, or one with
// its own pixel limit, and look at what stays in it.
CDecoded Decode(CGIFDecoder& decoder, const std::string& strPath) {
    CDecoded result;
    result.nWidth = kUntouched;
    result.nHeight = kUntouched;
    std::unique_ptr<unsigned char[]> pPixels = decoder.GIFRead(strPath, result.nWidth, result.nHeight);
    result.bOk = pPixels != nullptr;
    if (result.bOk) {
        // The product is widened to size_t before multiplying. The sizes can be used here because
        // a non-null result means the decoder has set them.
        result.aRGB.assign(pPixels.get(), pPixels.get() + std::size_t{result.nWidth} * result.nHeight * 3);
    }
    result.strError = decoder.m_strError;
    return result;
}

// The new decoder starts with fresh error text, but not with a fresh global colour table, which
// outlives the object.
CDecoded Decode(const std::string& strPath) {
    CGIFDecoder decoder;
    return Decode(decoder, strPath);
}

// The colour of entry i of a file's global table, as three bytes.
std::vector<unsigned char> GlobalEntry(const std::vector<unsigned char>& aFile, int i) {
    // The table follows the 6-byte signature and the 7-byte screen descriptor, hence 13. Entry 5
    // starts at 13 + 15 = 28. The file must really have a global table with that entry, as nothing
    // is checked here.
    const std::size_t nOffset = 13 + 3 * static_cast<std::size_t>(i);
    return {aFile[nOffset], aFile[nOffset + 1], aFile[nOffset + 2]};
}

// Pixels are counted row by row from the top left, three bytes each: pixel 2 is bytes 6, 7 and 8.
// The decode must have succeeded, or there are no bytes to index.
std::vector<unsigned char> Pixel(const CDecoded& image, std::size_t i) {
    return {image.aRGB[i * 3], image.aRGB[i * 3 + 1], image.aRGB[i * 3 + 2]};
}

// A directory of its own for files that a test writes.
class CScratchDir {
public:
    CScratchDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends
        // with them.
        std::string strTemplate = (std::filesystem::temp_directory_path() / "gif-test-XXXXXX").string();
        m_path = ::mkdtemp(strTemplate.data());
    }
    ~CScratchDir() {
        // The overload with an error code reports a failed removal through it rather than by
        // throwing, which would end the program from a destructor.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::string Write(const std::string& strName, const std::vector<unsigned char>& aBytes) const {
        std::string strPath = (m_path / strName).string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole file is on disk before the path is returned.
        std::ofstream(strPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
        return strPath;
    }
    // Builds a path without creating the file, which gives a path in a new directory that surely
    // does not exist.
    std::string PathOf(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

// A GIF89a with a two-entry global table and one image of the given size whose code stream is only
// a minimum code size and the terminator.
std::vector<unsigned char> EmptyStreamGIF(std::uint32_t nWidth, std::uint32_t nHeight) {
    // A 1 x 1 screen, then 0x80: a global table is present and its size bits are 0, meaning two
    // entries. Neither entry is black, so a black pixel in the result was not painted from this
    // table.
    std::vector<unsigned char> aBytes = {'G',  'I', 'F', '8', '9', 'a', 1, 0, 1, 0,
                                         0x80, 0,   0,   9,   9,   9,   7, 7, 7};
    // Sizes are stored low byte first: 8193 is 0x2001 and becomes 0x01, 0x20. Both must fit in 16
    // bits, since the casts drop anything higher. After the flags byte come the minimum code size
    // 2, the empty sub-block that ends the data, and the trailer.
    const unsigned char aDescriptor[] = {',',
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<unsigned char>(nWidth & 0xFF),
                                         static_cast<unsigned char>(nWidth >> 8),
                                         static_cast<unsigned char>(nHeight & 0xFF),
                                         static_cast<unsigned char>(nHeight >> 8),
                                         0,
                                         2,
                                         0,
                                         ';'};
    aBytes.insert(aBytes.end(), std::begin(aDescriptor), std::end(aDescriptor));
    return aBytes;
}

// ---------------------------------------------------------------- failures

struct CFailureCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* pName;
    // Fixture file; "" for an empty path, "-" for a path that does not exist.
    const char* pFile;
    // The expected text, with "@" standing for the path.
    const char* pText;
};

void PrintTo(const CFailureCase& testCase, std::ostream* pStream) {
    *pStream << testCase.pName;
}

class GIFFailureTest : public testing::TestWithParam<CFailureCase> {};

TEST_P(GIFFailureTest, FailsWithItsTextAndLeavesTheSizes) {
    const CFailureCase& testCase = GetParam();
    // The directory is new for each case, so the "absent.gif" below cannot exist.
    CScratchDir scratch;
    std::string strPath = testCase.pFile;
    // The empty path must go through unchanged; joined to the fixture folder it would name the
    // folder instead.
    if (strPath == "-") {
        strPath = scratch.PathOf("absent.gif");
    } else if (!strPath.empty()) {
        strPath = FixturePath(strPath);
    }
    std::string strExpected = testCase.pText;
    // One replacement is enough: no text in the table holds more than one "@".
    if (const std::size_t nAt = strExpected.find('@'); nAt != std::string::npos) {
        strExpected.replace(nAt, 1, strPath);
    }

    const CDecoded result = Decode(strPath);
    EXPECT_FALSE(result.bOk);
    EXPECT_EQ(result.strError, strExpected);
    // A failed decode must not write the sizes, even when it fails after reading them, as with the
    // picture above the pixel limit.
    EXPECT_EQ(result.nWidth, kUntouched);
    EXPECT_EQ(result.nHeight, kUntouched);
}

// Several causes share one text: a zero width or height reads like a cut descriptor, and a size
// above the limit reads as lack of memory. A short colour table differs by place: the local one
// adds "Giving up", the global one does not. A missing code size names the table that would have
// applied.
const CFailureCase kFailureCases[] = {
    {"EmptyPath", "", "No Name Given"},
    {"MissingFile", "-", "Cant open GIF :\n@"},
    {"EmptyFile", "empty.gif", "Error reading GIF Magic #\n@"},
    {"FourByteFile", "short_magic.gif", "Error reading GIF Magic #\n@"},
    {"NotAGIF", "not_gif.gif", "Error, @ is not a valid .GIF file"},
    {"Version88a", "bad_version.gif", "Error, Bad GIF Version number"},
    {"ShortScreenDescriptor", "short_screen.gif", "Error, failed to GIF read screen descriptor.\nGiving up"},
    {"ShortGlobalTable", "short_global_table.gif", "Error reading GIF colormap"},
    {"TrailerBeforeAnyImage", "trailer_only.gif", "Unexpected EOF in GIF.\nGiving up"},
    {"TruncatedInExtension", "truncated_extension.gif", "Unexpected EOF in GIF.\nGiving up"},
    {"MissingExtensionLabel", "missing_extension_label.gif", "Error on extension read.\nGiving up"},
    {"ShortImageDescriptor", "short_descriptor.gif", "Error on dimension read\nGiving up"},
    {"ZeroWidth", "zero_width.gif", "Error on dimension read\nGiving up"},
    {"ZeroHeight", "zero_height.gif", "Error on dimension read\nGiving up"},
    {"HugeClaimedSize", "huge_30000.gif", "Out of Memory in GIFRead"},
    {"ShortLocalTable", "short_local_table.gif", "Error reading GIF colormap\nGiving up"},
    {"NoCodeSizeLocalTable", "missing_code_size_local.gif",
     "Error reading GIF file\nLocalColorMap\nGiving up"},
    {"NoCodeSizeGlobalTable", "missing_code_size_global.gif",
     "Error reading GIF file\nGIFScreen Colormap\nGiving up"},
};

INSTANTIATE_TEST_SUITE_P(Texts, GIFFailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<CFailureCase>& info) { return info.param.pName; });

// The starting text matters because a successful decode does not set it. Every "No Error" expected
// after a success relies on this value.
TEST(GIFDecoderTest, NewDecoderReadsNoError) {
    EXPECT_EQ(CGIFDecoder().m_strError, "No Error");
}

// ---------------------------------------------------------------- code streams, pixel by pixel

struct CStreamCase {
    // One file whose pixels are known by colour index. The list runs row by row and needs exactly
    // nWidth * nHeight entries, with a -1 for each pixel the stream does not reach.
    const char* pName;
    const char* pFile;
    std::uint32_t nWidth;
    std::uint32_t nHeight;
    // Colour index of each pixel in the file's global table; -1 for a pixel left black.
    std::vector<int> aIndices;
};

void PrintTo(const CStreamCase& testCase, std::ostream* pStream) {
    *pStream << testCase.pName;
}

// Gives each row its own number as index: Rows(3, 2) is 0, 0, 0, 1, 1, 1. A row put in the wrong
// place then shows as a wrong colour.
std::vector<int> Rows(std::uint32_t nWidth, std::uint32_t nHeight) {
    std::vector<int> aIndices;
    for (std::uint32_t y = 0; y < nHeight; ++y) {
        aIndices.insert(aIndices.end(), nWidth, static_cast<int>(y));
    }
    return aIndices;
}

// The parentheses select the constructor taking a count and a value; braces would mean a list of
// two elements.
std::vector<int> Black(std::size_t nCount) {
    return std::vector<int>(nCount, -1);
}

// The first list is taken by value and extended, so the caller's own list is unchanged.
std::vector<int> Concat(std::vector<int> aFirst, const std::vector<int>& aSecond) {
    aFirst.insert(aFirst.end(), aSecond.begin(), aSecond.end());
    return aFirst;
}

class GIFStreamTest : public testing::TestWithParam<CStreamCase> {};

// A stream that ends early or holds bad codes still counts as a success here: the pixels before
// that point are kept and the text stays "No Error".
TEST_P(GIFStreamTest, SucceedsWithThePixelsDecoded) {
    const CStreamCase& testCase = GetParam();
    const std::string strPath = FixturePath(testCase.pFile);
    // The expected colours come from the file's own global table, so the cases can list indices
    // instead of RGB values.
    const std::vector<unsigned char> aFile = ReadBytes(strPath);
    const CDecoded result = Decode(strPath);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.strError, "No Error");
    ASSERT_EQ(result.nWidth, testCase.nWidth);
    ASSERT_EQ(result.nHeight, testCase.nHeight);
    // Catches a miscounted case; with a list too short, the last pixels would go unchecked.
    ASSERT_EQ(testCase.aIndices.size(), std::size_t{testCase.nWidth} * testCase.nHeight);
    for (std::size_t i = 0; i < testCase.aIndices.size(); ++i) {
        const int nIndex = testCase.aIndices[i];
        const std::vector<unsigned char> aExpected =
            nIndex < 0 ? std::vector<unsigned char>{0, 0, 0} : GlobalEntry(aFile, nIndex);
        EXPECT_EQ(Pixel(result, i), aExpected)
            << "pixel " << i << " (x=" << i % testCase.nWidth << ", y=" << i / testCase.nWidth << ")";
    }
}

// The counts add up to the picture: a 4 x 3 file with three decoded pixels needs Black(9). Five
// interlaced rows arrive as 0, 4, 2, 1, 3. With two rows the second and third passes are empty, so
// row 1 follows row 0 directly. Where the first code is unusable the whole picture is black, yet
// the decode succeeds.
const CStreamCase kStreamCases[] = {
    // Row r is painted with entry r: the rows land where the interlace passes put them.
    {"InterlacedTwoRowsSkipsPassesOneAndTwo", "interlaced_2_rows.gif", 3, 2, Rows(3, 2)},
    {"InterlacedSixteenRowsInFourPasses", "interlaced_16_rows.gif", 5, 16, Rows(5, 16)},
    {"InterlacedFiveRows", "interlaced_5_rows.gif", 4, 5, Rows(4, 5)},
    {"EndCodeEndsTheImage", "early_end_code.gif", 4, 3, Concat({1, 2, 3}, Black(9))},
    {"StreamWithoutEndCode", "no_end_code.gif", 4, 3, Concat({1, 2, 3, 0, 0, 0}, Black(6))},
    {"CodeSizeAboveEleven", "code_size_12.gif", 2, 2, Black(4)},
    {"FirstCodeNotAColourIndex", "first_code_not_index.gif", 4, 1, Black(4)},
    {"ClearCodeAfterClearCode", "clear_after_clear.gif", 4, 1, {1, 2, -1, -1}},
    // A code beyond the next free one is taken as the old string and its first byte.
    {"CodeBeyondNextFree", "code_beyond_next_free.gif", 4, 2, Concat({1, 1, 1, 0, 3}, Black(3))},
    {"TablesUntilTheNextClearCode",
     "beyond_next_free_then_clear.gif",
     4,
     4,
     {1, 2, 1, 2, 1, 2, 1, 2, 1, 3, 0, 3, 0, 0, 3, -1}},
    {"SelfReferringEntry", "self_reference.gif", 4, 2, Concat({1, 1, 1, 0, 0, 1}, Black(2))},
    {"PrefixChainLoop", "prefix_loop.gif", 4, 2, Concat({1, 1, 1, 0, 0, 1, 0}, Black(1))},
    {"ColourIndexAbove255", "index_above_255.gif", 2, 2, {5, 6, -1, -1}},
};

INSTANTIATE_TEST_SUITE_P(Streams, GIFStreamTest, testing::ValuesIn(kStreamCases),
                         [](const testing::TestParamInfo<CStreamCase>& info) { return info.param.pName; });

// A file cut inside its image data keeps a leading run of the full picture's pixels; the rest is black.
class GIFTruncatedTest : public testing::TestWithParam<const char*> {};

// Finds how far the cut picture agrees with the full one, then requires black from there to the
// end, so that neither stale memory nor wrongly decoded pixels can pass.
TEST_P(GIFTruncatedTest, KeepsTheLeadingPixels) {
    const CDecoded full = Decode(FixturePath("photo_table_full.gif"));
    const CDecoded cut = Decode(FixturePath(GetParam()));
    ASSERT_TRUE(full.bOk);
    ASSERT_TRUE(cut.bOk) << cut.strError;
    EXPECT_EQ(cut.strError, "No Error");
    ASSERT_EQ(cut.nWidth, full.nWidth);
    ASSERT_EQ(cut.nHeight, full.nHeight);
    std::size_t nSame = 0;
    // Indexing both arrays by the length of one is valid because the sizes were asserted equal
    // above.
    while (nSame < full.aRGB.size() && cut.aRGB[nSame] == full.aRGB[nSame]) {
        ++nSame;
    }
    // Rounds down to whole pixels: 3001 equal bytes make 1000 pixels, and the partly equal one
    // must be black like the rest.
    const std::size_t nPixels = nSame / 3;
    // The bounds show that the cut falls inside the image data: more than four rows must be
    // decoded, but less than half of the picture.
    EXPECT_GT(nPixels, full.nWidth * 4u);
    EXPECT_LT(nPixels, std::size_t{full.nWidth} * full.nHeight / 2);
    for (std::size_t i = nPixels; i < std::size_t{full.nWidth} * full.nHeight; ++i) {
        ASSERT_EQ(Pixel(cut, i), (std::vector<unsigned char>{0, 0, 0})) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cut, GIFTruncatedTest,
                         testing::Values("truncated_data.gif", "truncated_at_block.gif"));

// A code of nine bits or more cannot fit in a one-byte sub-block, so the bit reader has to carry
// bits across each boundary. The result must equal that of the file with longer sub-blocks.
TEST(GIFDecoderTest, CodesAcrossOneByteSubBlocksDecodeAsInLongOnes) {
    const CDecoded usual = Decode(FixturePath("photo_256.gif"));
    const CDecoded tiny = Decode(FixturePath("tiny_sub_blocks.gif"));
    ASSERT_TRUE(usual.bOk);
    ASSERT_TRUE(tiny.bOk) << tiny.strError;
    EXPECT_EQ(tiny.aRGB, usual.aRGB);
}

TEST(GIFDecoderTest, StrayBytesBetweenBlocksArePassedOver) {
    const CDecoded plain = Decode(FixturePath("extensions.gif"));
    const CDecoded stray = Decode(FixturePath("stray_bytes.gif"));
    // Asserting one of the two is enough: had the other failed, its pixel list would be empty and
    // the comparison would not hold.
    ASSERT_TRUE(stray.bOk) << stray.strError;
    EXPECT_EQ(stray.aRGB, plain.aRGB);
}

// ---------------------------------------------------------------- non-square pixels

TEST(GIFDecoderTest, NonSquarePixelsAreNotedAndTheImageDecodes) {
    // Kept for the whole test, because the point is what its text holds after further decodes.
    CGIFDecoder decoder;
    const CDecoded square = Decode(FixturePath("drawing_16.gif"));
    const CDecoded wide = Decode(decoder, FixturePath("aspect_50.gif"));
    ASSERT_TRUE(wide.bOk);
    EXPECT_EQ(wide.strError, "Non-square pixels in GIF image.\nIgnoring that fact...");
    // The aspect ratio leads to a note but no scaling: the pixels equal those of the square file.
    EXPECT_EQ(wide.aRGB, square.aRGB);
    // A later success on the same decoder leaves the note; a failure replaces it.
    EXPECT_TRUE(Decode(decoder, FixturePath("drawing_16.gif")).bOk);
    // The text alone therefore does not tell whether the latest decode worked; the returned
    // pointer does.
    EXPECT_EQ(decoder.m_strError, "Non-square pixels in GIF image.\nIgnoring that fact...");
    EXPECT_FALSE(Decode(decoder, FixturePath("trailer_only.gif")).bOk);
    EXPECT_EQ(decoder.m_strError, "Unexpected EOF in GIF.\nGiving up");
}

// GIF defines the ratio as (byte + 15) / 64, so 49 gives 64 / 64 = 1 and calls for no note, while
// 50 gives 65 / 64.
TEST(GIFDecoderTest, AspectByte49IsSquare) {
    const CDecoded result = Decode(FixturePath("aspect_49.gif"));
    ASSERT_TRUE(result.bOk);
    EXPECT_EQ(result.strError, "No Error");
}

// ---------------------------------------------------------------- size limit

struct CSizeCase {
    // A claimed picture size and whether the default pixel limit lets it through.
    const char* pName;
    std::uint32_t nWidth;
    std::uint32_t nHeight;
    bool bAccepted;
};

void PrintTo(const CSizeCase& testCase, std::ostream* pStream) {
    *pStream << testCase.pName;
}

class GIFSizeLimitTest : public testing::TestWithParam<CSizeCase> {};

TEST_P(GIFSizeLimitTest, RefusesMoreThan32Megapixels) {
    const CSizeCase& testCase = GetParam();
    CScratchDir scratch;
    // The file is 32 bytes long whatever size it claims, so large pictures can be tested without
    // large fixtures.
    const std::string strPath = scratch.Write("size.gif", EmptyStreamGIF(testCase.nWidth, testCase.nHeight));
    const CDecoded result = Decode(strPath);
    if (!testCase.bAccepted) {
        EXPECT_FALSE(result.bOk);
        // The limit shares its text with a failed allocation.
        EXPECT_EQ(result.strError, "Out of Memory in GIFRead");
        EXPECT_EQ(result.nWidth, kUntouched);
        return;
    }
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.nWidth, testCase.nWidth);
    EXPECT_EQ(result.nHeight, testCase.nHeight);
    // The stream holds no pixel: all black.
    EXPECT_EQ(result.aRGB, std::vector<unsigned char>(result.aRGB.size(), 0));
}

// The limit itself is allowed: 8192 * 4096 = 33554432, which is 32 * 1024 * 1024. One more column
// adds 4096 pixels and is refused. The widest row passes, so the limit is on the product and not
// on either side.
const CSizeCase kSizeCases[] = {
    {"Exactly32Megapixels", 8192, 4096, true},
    {"OnePixelRowMore", 8193, 4096, false},
    {"Largest", 65535, 65535, false},
    {"WidestRow", 65535, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, GIFSizeLimitTest, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<CSizeCase>& info) { return info.param.pName; });

// The constructor argument replaces the default limit. A picture with exactly that many pixels
// passes, and a limit one lower refuses it.
TEST(GIFDecoderTest, LowerPixelLimitRefusesLargerPictures) {
    const std::string strPath = FixturePath("photo_256.gif");
    const CDecoded usual = Decode(strPath);
    ASSERT_TRUE(usual.bOk);
    const std::uint64_t nPixels = std::uint64_t{usual.nWidth} * usual.nHeight;
    CGIFDecoder atLimit(nPixels);
    EXPECT_TRUE(Decode(atLimit, strPath).bOk);
    CGIFDecoder belowLimit(nPixels - 1);
    const CDecoded refused = Decode(belowLimit, strPath);
    EXPECT_FALSE(refused.bOk);
    EXPECT_EQ(refused.strError, "Out of Memory in GIFRead");
}

// ---------------------------------------------------------------- decoding from memory

// Every fixture, read into memory and named by its path, decodes as it does from the file: the same
// sizes, pixels and text. The file is decoded first, so both see the same global table.
TEST(GIFMemoryTest, EveryFixtureDecodesFromMemoryAsFromItsFile) {
    int nFixtures = 0;
    // Takes every entry in the folder, broken files included, so the failure texts are compared as
    // well as the pixels.
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(""))) {
        const std::string strPath = entry.path().string();
        SCOPED_TRACE(strPath);
        const CDecoded fromFile = Decode(strPath);
        const std::vector<unsigned char> aBytes = ReadBytes(strPath);
        CGIFDecoder decoder;
        CDecoded fromMemory;
        fromMemory.nWidth = kUntouched;
        fromMemory.nHeight = kUntouched;
        // The path is passed as the name because some error texts contain it; another name would
        // make those texts differ.
        const std::unique_ptr<unsigned char[]> pPixels =
            decoder.GIFReadMemory(aBytes, strPath, fromMemory.nWidth, fromMemory.nHeight);
        fromMemory.bOk = pPixels != nullptr;
        if (fromMemory.bOk) {
            fromMemory.aRGB.assign(pPixels.get(),
                                   pPixels.get() + std::size_t{fromMemory.nWidth} * fromMemory.nHeight * 3);
        }
        EXPECT_EQ(fromMemory.bOk, fromFile.bOk);
        EXPECT_EQ(decoder.m_strError, fromFile.strError);
        // For a failed decode both sides must still hold the starting value, so this also checks
        // that the sizes are left alone.
        EXPECT_EQ(fromMemory.nWidth, fromFile.nWidth);
        EXPECT_EQ(fromMemory.nHeight, fromFile.nHeight);
        // A plain boolean check keeps a mismatch from printing two whole pixel arrays.
        EXPECT_TRUE(fromMemory.aRGB == fromFile.aRGB);
        ++nFixtures;
    }
    // Guards against a folder that is nearly empty, where the loop would prove little.
    EXPECT_GT(nFixtures, 40);
}

// No data is handled like an empty file, with the given name standing where the path would be.
TEST(GIFMemoryTest, NoBytesIsAShortMagic) {
    CGIFDecoder decoder;
    std::uint32_t nWidth = kUntouched;
    std::uint32_t nHeight = kUntouched;
    EXPECT_EQ(decoder.GIFReadMemory({}, "input", nWidth, nHeight), nullptr);
    EXPECT_EQ(decoder.m_strError, "Error reading GIF Magic #\ninput");
    EXPECT_EQ(nWidth, kUntouched);
}

// ---------------------------------------------------------------- the global colour table

// Needs a process in which no global table has been read yet: the check runs in a fresh one.
TEST(GIFGlobalTableTest, AllBlackBeforeAnyFileHadOne) {
    // This style starts the test program anew for the child instead of just forking, so the child
    // does not inherit a table stored by earlier tests. The child reports its finding through the
    // exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const CDecoded result = Decode(FixturePath("no_table.gif"));
            const bool bBlack =
                result.bOk && result.aRGB == std::vector<unsigned char>(result.aRGB.size(), 0);
            std::exit(bBlack ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each call uses its own decoder, so the table can only have come through state shared between
// decoders. The two pictures must also hold the same indices for their pixels to be equal.
TEST(GIFGlobalTableTest, FileWithoutOneUsesTheLastFileWithOne) {
    const CDecoded withTable = Decode(FixturePath("global_table_8.gif"));
    ASSERT_TRUE(withTable.bOk);
    // A local table does not replace the global one.
    ASSERT_TRUE(Decode(FixturePath("local_table_only.gif")).bOk);
    const CDecoded without = Decode(FixturePath("no_table.gif"));
    ASSERT_TRUE(without.bOk) << without.strError;
    EXPECT_EQ(without.aRGB, withTable.aRGB);
}

// The large table has to be stored first and the small one second. The small one overwrites
// entries 0 to 7, and entries 8 to 15 remain from the large one. Pixel i of the 16-pixel picture
// shows entry i.
TEST(GIFGlobalTableTest, SmallerTableKeepsTheEntriesBeyondIt) {
    const std::vector<unsigned char> aLarge = ReadBytes(FixturePath("photo_256.gif"));
    const std::vector<unsigned char> aSmall = ReadBytes(FixturePath("global_table_8.gif"));
    ASSERT_TRUE(Decode(FixturePath("photo_256.gif")).bOk);
    ASSERT_TRUE(Decode(FixturePath("global_table_8.gif")).bOk);
    const CDecoded result = Decode(FixturePath("no_table_16.gif"));
    ASSERT_TRUE(result.bOk);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Pixel(result, static_cast<std::size_t>(i)), GlobalEntry(i < 8 ? aSmall : aLarge, i))
            << "entry " << i;
    }
}

TEST(GIFGlobalTableTest, ShortTableStillStoresTheEntriesItGave) {
    const std::vector<unsigned char> aLarge = ReadBytes(FixturePath("photo_256.gif"));
    const std::vector<unsigned char> aShort = ReadBytes(FixturePath("short_global_table.gif"));
    ASSERT_TRUE(Decode(FixturePath("photo_256.gif")).bOk);
    // This decode must fail and still change the shared table, so a failed file can affect later
    // files that have no table.
    ASSERT_FALSE(Decode(FixturePath("short_global_table.gif")).bOk);
    const CDecoded result = Decode(FixturePath("no_table_16.gif"));
    ASSERT_TRUE(result.bOk);
    // Five whole entries and part of a sixth: the part is not stored.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Pixel(result, static_cast<std::size_t>(i)), GlobalEntry(i < 5 ? aShort : aLarge, i))
            << "entry " << i;
    }
}

// ---------------------------------------------------------------- decoders side by side

TEST(GIFDecoderTest, DecodersOnSeveralThreadsDoNotMeet) {
    // Each of these files has a table of its own. A file without one would take its colours from
    // whichever thread last stored a global table, and its pixels would vary from run to run.
    const char* const aFiles[] = {"photo_256.gif",        "photo_interlaced.gif",  "drawing_16.gif",
                                  "local_table_only.gif", "tiny_sub_blocks.gif",   "deferred_clear.gif",
                                  "photo_table_full.gif", "interlaced_16_rows.gif"};
    // Filled before the threads start and only read by them, so it needs no lock.
    std::vector<CDecoded> aExpected;
    for (const char* pFile : aFiles) {
        aExpected.push_back(Decode(FixturePath(pFile)));
        ASSERT_TRUE(aExpected.back().bOk) << pFile;
    }
    // One counter per thread: each thread writes its own element and the vector is not resized, so
    // these need no lock either.
    std::vector<int> aMismatches(8, 0);
    std::vector<std::thread> aThreads;
    for (std::size_t t = 0; t < aMismatches.size(); ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those objects go away.
        aThreads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 40; ++i) {
                // Shifts the starting file by thread, so different files are decoded at the same
                // time. With 8 files and 40 rounds, each thread decodes each file five times.
                const std::size_t nFile = (t + i) % std::size(aFiles);
                if (Decode(FixturePath(aFiles[nFile])).aRGB != aExpected[nFile].aRGB) {
                    ++aMismatches[t];
                }
            }
        });
    }
    // Joining must come before the counters are read, and before the vector is destroyed:
    // destroying a running std::thread ends the program.
    for (std::thread& thread : aThreads) {
        thread.join();
    }
    EXPECT_EQ(aMismatches, std::vector<int>(aMismatches.size(), 0));
}

} // namespace
