/*
 * Drives CCollageImage::LoadFromURL against a local test server and checks the modern and classic
 * loads: which decoder is used, which sizes are skipped or fitted, whether a request goes out at
 * all, and the download cap. A test publishes bytes on m_server, loads them through m_session,
 * then compares the bitmap, the trace on stderr and the server's counts. Expected pixels come from
 * reference files or from the GIF and JPEG decoders run directly, and ToPixels brings them to the
 * bitmap's packed form. The picture budget and the load settings are shared by the whole process,
 * so tests measure the budget as a difference and put the settings back.
 */
#include "BitmapBudget.h"
#include "CollageImage.h"
#include "DrawingContext.h"
#include "ExpectedPixels.h"
#include "GIFDecoder.h"
#include "HttpSession.h"
#include "JpegLayer.h"
#include "LoopbackProxyBypass.h"
#include "ProcessLoadSettings.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string DataPath(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/" + strName;
}

// A file that cannot be opened gives an empty string, not an error, so a missing test picture
// shows up later as a failed load.
std::string ReadData(const std::string& strName) {
    std::ifstream in(DataPath(strName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packed R, G, B bytes as the bitmap holds them, 0xffRRGGBB.
std::vector<std::uint32_t> ToPixels(const unsigned char* pRGB, std::size_t nPixels) {
    // The bytes 0x12, 0x34, 0x56 become 0xff123456; alpha is always full, so expected pixels are
    // opaque.
    std::vector<std::uint32_t> pixels;
    // A null buffer, as from a failed decode, ends the loop at once and gives an empty vector,
    // whatever nPixels says.
    for (std::size_t i = 0; pRGB != nullptr && i < nPixels; ++i)
        pixels.push_back(0xff000000u | (std::uint32_t{pRGB[i * 3]} << 16) |
                         (std::uint32_t{pRGB[i * 3 + 1]} << 8) | pRGB[i * 3 + 2]);
    return pixels;
}

std::vector<std::uint32_t> PpmPixels(const std::string& strName) {
    // Three bytes make a pixel, so a 24 x 16 reference has 1152 bytes and yields 384 pixels.
    const SExpectedPixels expected = ReadExpectedPixels(DataPath(strName));
    return ToPixels(expected.pixels.data(), expected.pixels.size() / 3);
}

// Runs the decoder directly on the file, so a comparison with this result tests the load's choice
// of decoder and its conversion to a bitmap, not the decoder's own accuracy.
std::vector<std::uint32_t> GifPixels(const std::string& strName) {
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    const auto pBuffer = decoder.GIFRead(DataPath(strName), nWidth, nHeight);
    return ToPixels(pBuffer.get(), std::size_t{nWidth} * nHeight);
}

std::vector<std::uint32_t> JpegPixels(const std::string& strName) {
    SJpegHandle* hJpeg = JpegOpenFile(DataPath(strName).c_str());
    std::uint32_t nWidth = 0, nHeight = 0;
    // The buffer has its own release function, and it is still read after the handle is closed
    // below.
    const std::unique_ptr<unsigned char, decltype(&JpegFreeBuffer)> pBuffer(
        JpegDecodeToRGB(hJpeg, nWidth, nHeight), &JpegFreeBuffer);
    JpegClose(hJpeg);
    return ToPixels(pBuffer.get(), std::size_t{nWidth} * nHeight);
}

// Relies on Bits() being rows of Width() pixels with no padding between them. Without a bitmap the
// result is empty and Bits() is not touched.
std::vector<std::uint32_t> BitmapPixels(const CCollageImage& image) {
    if (!image.HasBitmap())
        return {};
    return std::vector<std::uint32_t>(image.Bits(),
                                      image.Bits() + std::size_t{image.Width()} * image.Height());
}

// The smallest GIF claiming a w x h screen and image: its code stream ends after one pixel, which
// the decoder takes as the whole picture, the rest black.
std::string GifClaiming(std::uint16_t nWidth, std::uint16_t nHeight) {
    // The length 35 is given because the data contains zero bytes, at which a plain C string would
    // end.
    std::string strGif("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                       "\x12\x34\x56\xff\xff\xff"
                       "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                       "\x02\x02\x44\x01\x00\x3b",
                       35);
    // The size stands twice in a GIF: at offset 6 for the screen and at offset 24 for the image.
    // Both are patched so that they agree. Adding or removing bytes in the string above would
    // shift the second offset.
    for (const std::size_t nAt : {std::size_t{6}, std::size_t{24}}) {
        // GIF stores sizes low byte first: 2000 is 0x07D0 and is written as D0 07.
        strGif[nAt] = static_cast<char>(nWidth & 0xFF);
        strGif[nAt + 1] = static_cast<char>(nWidth >> 8);
        strGif[nAt + 2] = static_cast<char>(nHeight & 0xFF);
        strGif[nAt + 3] = static_cast<char>(nHeight >> 8);
    }
    return strGif;
}

// The reference files ending in .slate.ppm hold pictures laid over this colour, so the two must
// change together.
const SRgbColour kSlate{30, 60, 90};

// gtest builds a new fixture for each test, so a test may change m_modern freely. Members are
// built in the order declared and destroyed in reverse.
class ModernLoadTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    ModernLoadTest() {
        g_bRunning.store(true);
        m_modern.bModern = true;
        m_modern.background = kSlate;
        // The client size is the limit that pictures are fitted into; the expected sizes in the
        // Sizes table are worked out from 640 x 480.
        m_modern.nClientWidth = 640;
        m_modern.nClientHeight = 480;
    }
    // Runs before the members are destroyed, so the flag is already false when the session and the
    // server go down.
    ~ModernLoadTest() override { g_bRunning.store(false); }

    CTestHttpServer m_server;
    CHttpSession m_session;
    CDrawingContext m_dc;
    CPictureLoadOptions m_modern;
};

// PPM reads a reference file, GIF and JPEG decode szExpected directly, and NONE marks rows whose
// modern load must fail.
enum class EExpected { NONE, PPM, GIF, JPEG };

struct SFormatRow {
    const char* szName;
    const char* szTarget;
    const char* szBody; // a file under the test data, or null for an HTML page
    bool bModernLoads;
    bool bClassicLoads;
    EExpected nExpected; // how the expected pixels are had
    // Null in the NONE rows; it is read only when bModernLoads is true, since a std::string must
    // not be built from null.
    const char* szExpected;
};

// gtest finds this by argument type and prints the row's name in messages in place of its raw
// bytes.
void PrintTo(const SFormatRow& row, std::ostream* os) {
    *os << row.szName;
}

class ModernFormatTest : public ModernLoadTest, public ::testing::WithParamInterface<SFormatRow> {
protected:
    std::string Body() const {
        return GetParam().szBody != nullptr ? ReadData(GetParam().szBody)
                                            : std::string("<html><body>Not a picture</body></html>\n");
    }
};

// The modern load decodes by the file's first bytes whatever the address says, with transparency
// over the background colour; the classic load still goes by the address's ending.
TEST_P(ModernFormatTest, DecoderIsChosenByTheFirstBytes) {
    const SFormatRow& row = GetParam();
    m_server.SetPage(row.szTarget, Body());
    const std::string strURL = m_server.GetURL(row.szTarget);

    CCollageImage modern;
    ::testing::internal::CaptureStderr();
    const bool bLoaded = modern.LoadFromURL(&m_dc, &m_session, strURL, "http://page/", m_modern);
    // gtest permits one stderr capture at a time, so each one is ended here before another can
    // begin.
    const std::string strTrace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(bLoaded, row.bModernLoads);
    // Holds for the HTML rows too: the body has to be fetched once before its first bytes can rule
    // it out.
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
    if (row.bModernLoads) {
        EXPECT_EQ(modern.imageURL, strURL);
        std::vector<std::uint32_t> expected;
        if (row.nExpected == EExpected::PPM)
            expected = PpmPixels(row.szExpected);
        else if (row.nExpected == EExpected::GIF)
            expected = GifPixels(row.szExpected);
        else if (row.nExpected == EExpected::JPEG)
            expected = JpegPixels(row.szExpected);
        // Without this stop, an empty expectation would equal the empty result BitmapPixels gives
        // for an image with no bitmap, and the row would pass having compared nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(BitmapPixels(modern), expected);
        EXPECT_EQ(std::size_t{modern.w} * modern.h, expected.size());
    } else {
        EXPECT_FALSE(modern.HasBitmap());
        EXPECT_EQ(modern.imageURL, "");
    }
    // The message can be looked for only when tracing is on; the other checks do not depend on it.
    if (row.szBody == nullptr && IsTraceEnabled()) {
        EXPECT_NE(strTrace.find("not a picture"), std::string::npos) << strTrace;
    }

    CCollageImage classic;
    // Leaves out the options to get the classic load. It fails in every row of the table, yet the
    // count below shows that it still makes its own request.
    EXPECT_EQ(classic.LoadFromURL(&m_dc, &m_session, strURL, "http://page/"), row.bClassicLoads);
    EXPECT_EQ(m_server.GetRequestCount(), 2u);
}

// The rows pair a body with an address that has no ending, a wrong one or a matching one. In
// gif_served_as_jpg, for example, the bytes are a GIF at /pic.jpg: the modern load must match the
// GIF decoder's pixels, while the classic load follows .jpg and fails. The names become test
// names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, ModernFormatTest,
    ::testing::Values(
        SFormatRow{"png_without_ending", "/picture", "png/opaque_24x16.png", true, false, EExpected::PPM,
                   "png/opaque_24x16.ppm"},
        SFormatRow{"webp_without_ending", "/image?id=4", "webp/lossless_24x16.webp", true, false,
                   EExpected::PPM, "webp/lossless_24x16.ppm"},
        SFormatRow{"jpeg_without_ending", "/photo", "jpeg/colour_64x48.jpg", true, false, EExpected::JPEG,
                   "jpeg/colour_64x48.jpg"},
        SFormatRow{"gif_served_as_jpg", "/pic.jpg", "gif/photo_256.gif", true, false, EExpected::GIF,
                   "gif/photo_256.gif"},
        SFormatRow{"png_served_as_gif", "/pic.gif", "png/opaque_24x16.png", true, false, EExpected::PPM,
                   "png/opaque_24x16.ppm"},
        SFormatRow{"transparent_png_takes_the_background", "/t.png", "png/transparent_16x16.png", true, false,
                   EExpected::PPM, "png/transparent_16x16.slate.ppm"},
        SFormatRow{"transparent_webp_takes_the_background", "/t", "webp/alpha_lossless_16x16.webp", true,
                   false, EExpected::PPM, "webp/alpha_lossless_16x16.slate.ppm"},
        SFormatRow{"animated_webp_shows_its_first_frame", "/anim", "webp/animated_2frames.webp", true, false,
                   EExpected::PPM, "webp/animated_2frames.slate.ppm"},
        SFormatRow{"html_served_as_gif", "/pic.gif", nullptr, false, false, EExpected::NONE, nullptr},
        SFormatRow{"html_served_as_jpg", "/pic.jpg", nullptr, false, false, EExpected::NONE, nullptr}),
    [](const auto& info) { return std::string(info.param.szName); });

// nWidth and nHeight are what the GIF claims; the shown sizes are zero and unread when bLoaded is
// false.
struct SSizeRow {
    const char* szName;
    std::uint16_t nWidth;
    std::uint16_t nHeight;
    bool bLoaded;
    std::uint32_t nShownWidth;
    std::uint32_t nShownHeight;
};

void PrintTo(const SSizeRow& row, std::ostream* os) {
    *os << row.szName;
}

class ModernSizeTest : public ModernLoadTest, public ::testing::WithParamInterface<SSizeRow> {};

// Spacers are skipped; pictures larger than the 640 x 480 client are fitted inside it keeping
// their shape, and the budget holds the fitted bitmap only.
TEST_P(ModernSizeTest, SmallOnesSkippedLargeOnesFitted) {
    const SSizeRow& row = GetParam();
    m_server.SetPage("/p", GifClaiming(row.nWidth, row.nHeight));
    // Other pictures in the process may hold budget, so the check at the end is against this
    // starting value, not zero.
    const std::uint64_t nBefore = CBitmapBudget::ForPictures().GetBytesInUse();
    CCollageImage image;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/p"), "", m_modern), row.bLoaded);
    const std::string strTrace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.HasBitmap(), row.bLoaded);
    if (row.bLoaded) {
        // w and h are kept apart from the bitmap's own Width() and Height(); after fitting, both
        // pairs must give the fitted size.
        EXPECT_EQ(image.w, row.nShownWidth);
        EXPECT_EQ(image.h, row.nShownHeight);
        EXPECT_EQ(image.Width(), row.nShownWidth);
        EXPECT_EQ(image.Height(), row.nShownHeight);
        // Four bytes a pixel at the fitted size: 2000 x 1000 shown as 640 x 320 reserves 819,200
        // bytes, not 8,000,000.
        EXPECT_EQ(image.GetReservedBytes(), std::uint64_t{row.nShownWidth} * row.nShownHeight * 4);
    } else {
        EXPECT_EQ(image.GetReservedBytes(), 0u);
        if (IsTraceEnabled()) {
            EXPECT_NE(strTrace.find("too small"), std::string::npos) << strTrace;
        }
    }
    // Checked while image is still alive and holds its reservation. After a skipped load the total
    // must be back at nBefore, so nothing reserved along the way may remain.
    EXPECT_EQ(CBitmapBudget::ForPictures().GetBytesInUse(), nBefore + image.GetReservedBytes());
}

// Both sides must reach 16, so 16 x 15 and 15 x 16 are each skipped for one short side. Larger
// pictures take the smaller of 640 / width and 480 / height: 2000 x 1000 scales by 0.32 to 640 x
// 320, and 1000 x 2000 by 0.24 to 240 x 480. For 641 x 480 the height comes to 479.25 and is shown
// as 479.
INSTANTIATE_TEST_SUITE_P(Sizes, ModernSizeTest,
                         ::testing::Values(SSizeRow{"spacer_8x8", 8, 8, false, 0, 0},
                                           SSizeRow{"one_row_short_16x15", 16, 15, false, 0, 0},
                                           SSizeRow{"one_column_short_15x16", 15, 16, false, 0, 0},
                                           SSizeRow{"smallest_shown_16x16", 16, 16, true, 16, 16},
                                           SSizeRow{"client_size_640x480", 640, 480, true, 640, 480},
                                           SSizeRow{"wide_2000x1000", 2000, 1000, true, 640, 320},
                                           SSizeRow{"tall_1000x2000", 1000, 2000, true, 240, 480},
                                           SSizeRow{"one_past_641x480", 641, 480, true, 640, 479}),
                         [](const auto& info) { return std::string(info.param.szName); });

// The classic load shows a spacer at its own size, as it always has.
TEST_F(ModernLoadTest, ClassicLoadKeepsSpacersAndLargePictures) {
    // The .gif endings matter here, because the classic load picks its decoder by them.
    m_server.SetPage("/dot.gif", GifClaiming(8, 8));
    m_server.SetPage("/wide.gif", GifClaiming(2000, 1000));
    CCollageImage dot;
    CCollageImage wide;
    EXPECT_TRUE(dot.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/dot.gif"), ""));
    EXPECT_TRUE(wide.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/wide.gif"), ""));
    EXPECT_EQ(dot.Width(), 8u);
    EXPECT_EQ(wide.Width(), 2000u);
    EXPECT_EQ(wide.Height(), 1000u);
}

// Asked with the address before the request: a refusal means the server hears nothing.
TEST_F(ModernLoadTest, RefusalBeforeTheRequestFetchesNothing) {
    m_server.SetPage("/pic.png", ReadData("png/opaque_24x16.png"));
    const std::string strURL = m_server.GetURL("/pic.png");
    // The question belongs to both loads, so each is refused in turn through the same options with
    // bModern switched.
    for (const bool bModern : {true, false}) {
        std::vector<std::string> asked;
        CPictureLoadOptions options = m_modern;
        options.bModern = bModern;
        options.mayRequest = [&](const std::string& strAsked) {
            asked.push_back(strAsked);
            return false;
        };
        CCollageImage image;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, strURL, "", options));
        const std::string strTrace = ::testing::internal::GetCapturedStderr();
        // Asked exactly once, with the full address unchanged.
        EXPECT_EQ(asked, std::vector<std::string>{strURL});
        EXPECT_FALSE(image.HasBitmap());
        if (IsTraceEnabled()) {
            EXPECT_NE(strTrace.find("not requested"), std::string::npos) << strTrace;
        }
    }
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
    // Stricter than the request count: not even a connection may be opened for a refused address.
    EXPECT_EQ(m_server.GetConnectionCount(), 0);
}

TEST_F(ModernLoadTest, AcceptanceBeforeTheRequestLoads) {
    m_server.SetPage("/pic", ReadData("png/opaque_24x16.png"));
    const std::string strURL = m_server.GetURL("/pic");
    int nAsked = 0;
    // The callback refers to locals of this test, so m_modern must not be used for a load after
    // they are gone.
    m_modern.mayRequest = [&](const std::string& strAsked) {
        ++nAsked;
        return strAsked == strURL;
    };
    CCollageImage image;
    EXPECT_TRUE(image.LoadFromURL(&m_dc, &m_session, strURL, "", m_modern));
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// The download cap holds for the new formats too.
TEST_F(ModernLoadTest, DownloadCapAppliesToPng) {
    const std::string strPng = ReadData("png/opaque_24x16.png");
    CPictureLoadSettings settings;
    // One byte below the file's size is the largest cap that must still refuse it.
    settings.nMaxDownloadBytes = strPng.size() - 1;
    CProcessLoadSettings::Set(settings);
    m_server.SetPage("/pic", strPng);
    CCollageImage image;
    // EXPECT rather than ASSERT lets the test go on after a failure, so the settings below are
    // still put back.
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic"), "", m_modern));
    // The settings are process-wide: left in place, the small cap would also refuse the next load
    // and reach into later tests.
    CProcessLoadSettings::Set(CPictureLoadSettings{});
    // Reuses the same image, so a refused download must leave it able to load, and shows that the
    // cap alone caused the refusal.
    EXPECT_TRUE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic"), "", m_modern));
}

} // namespace
