#include "BitmapBudget.h"
#include "CollageImage.h"
#include "DownloadFile.h"
#include "DrawingContext.h"
#include "HttpSession.h"
#include "JpegLayer.h"
#include "LoopbackProxyBypass.h"
#include "ProcessLoadSettings.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "Trace.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string ReadWholeFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint64_t FileSize(const std::string& strPath) {
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The smallest GIF: a 1 x 1 screen, two colours, one pixel of index 0 (0x12, 0x34, 0x56).
const std::string kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                          "\x12\x34\x56\xff\xff\xff"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                          "\x02\x02\x44\x01\x00\x3b",
                          35);

// The same 35 bytes claiming a w x h picture: the code stream ends after one pixel, which the
// decoder takes as a whole picture, the rest black.
std::string GifClaiming(std::uint16_t nWidth, std::uint16_t nHeight) {
    std::string strGif = kGif1x1;
    for (const std::size_t nAt : {std::size_t{6}, std::size_t{24}}) {
        strGif[nAt] = static_cast<char>(nWidth & 0xFF);
        strGif[nAt + 1] = static_cast<char>(nWidth >> 8);
        strGif[nAt + 2] = static_cast<char>(nHeight & 0xFF);
        strGif[nAt + 3] = static_cast<char>(nHeight >> 8);
    }
    return strGif;
}

int AppendToString(GifFileType* pGif, const GifByteType* pData, int nCount) {
    static_cast<std::string*>(pGif->UserData)->append(reinterpret_cast<const char*>(pData), nCount);
    return nCount;
}

// A w x h GIF written by giflib, pixel (x, y) of index (x + 3 * y) % 256 in a palette where
// index i is (i, 255 - i, i * 7 % 256); expected holds the 0xffRRGGBB pixels.
std::string EncodeGif(int nWidth, int nHeight, std::vector<std::uint32_t>& expected) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                  static_cast<GifByteType>(i * 7 % 256)};
    std::string strOut;
    int nError = 0;
    GifFileType* pGif = EGifOpen(&strOut, &AppendToString, &nError);
    ColorMapObject* pMap = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(pGif, nWidth, nHeight, 8, 0, pMap);
    EGifPutImageDesc(pGif, 0, 0, nWidth, nHeight, false, nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(nWidth));
    expected.clear();
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const int i = (x + 3 * y) % 256;
            row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(i);
            expected.push_back(0xff000000u | (std::uint32_t(i) << 16) | (std::uint32_t(255 - i) << 8) |
                               std::uint32_t(i * 7 % 256));
        }
        EGifPutLine(pGif, row.data(), nWidth);
    }
    EGifCloseFile(pGif, &nError);
    GifFreeMapObject(pMap);
    return strOut;
}

// The pixels the JPEG layer decodes from the file, as 0xffRRGGBB.
std::vector<std::uint32_t> DecodeJpegPixels(const std::string& strPath, std::uint32_t& nWidth,
                                            std::uint32_t& nHeight) {
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; pRGB && i < std::size_t{nWidth} * nHeight; ++i)
        pixels.push_back(0xff000000u | (std::uint32_t{pRGB[i * 3]} << 16) |
                         (std::uint32_t{pRGB[i * 3 + 1]} << 8) | pRGB[i * 3 + 2]);
    JpegFreeBuffer(pRGB);
    return pixels;
}

std::vector<std::uint32_t> BitmapPixels(const CCollageImage& image) {
    if (!image.HasBitmap())
        return {};
    return std::vector<std::uint32_t>(image.Bits(),
                                      image.Bits() + std::size_t{image.Width()} * image.Height());
}

class LoadFromURLTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    LoadFromURLTest() {
        g_bRunning.store(true);
        m_strJpegPath = std::string(KELVANE_TEST_DATA) + "/jpeg/colour_64x48.jpg";
        m_strJpeg = ReadWholeFile(m_strJpegPath);
        m_jpegPixels = DecodeJpegPixels(m_strJpegPath, m_nJpegWidth, m_nJpegHeight);
        m_strGif = EncodeGif(37, 23, m_gifPixels);
    }
    ~LoadFromURLTest() override {
        g_bRunning.store(false);
        CProcessLoadSettings::Set(CPictureLoadSettings{});
    }

    // The file every download of this process goes to.
    static std::string DownloadPath() {
        CDownloadFile* pFile = CDownloadFile::ForProcess();
        return pFile ? pFile->GetPath() : std::string();
    }

    CTestHttpServer m_server;
    CHttpSession m_session;
    CDrawingContext m_dc;
    std::string m_strJpegPath;
    std::string m_strJpeg;
    std::vector<std::uint32_t> m_jpegPixels;
    std::uint32_t m_nJpegWidth = 0;
    std::uint32_t m_nJpegHeight = 0;
    std::string m_strGif;
    std::vector<std::uint32_t> m_gifPixels;
};

enum EBody { BODY_JPEG, BODY_GIF, BODY_NOT_FOUND_PAGE };

struct SEndingRow {
    const char* szName;
    const char* szTarget;
    EBody nBody;
    bool bLoaded;
};

void PrintTo(const SEndingRow& row, std::ostream* os) {
    *os << row.szName;
}

class LoadEndingTest : public LoadFromURLTest, public ::testing::WithParamInterface<SEndingRow> {};

// Every body is downloaded whatever its status; only an URL that ends in the first ".JPG" or
// ".GIF" it holds is decoded, and a body the decoder refuses fails the load.
TEST_P(LoadEndingTest, DownloadedThenDecodedByTheEndingOfTheURL) {
    const SEndingRow& row = GetParam();
    const std::string strNotFound = "<HTML><BODY>Not here</BODY></HTML>\n";
    std::string strBody;
    if (row.nBody == BODY_NOT_FOUND_PAGE)
        m_server.SetRoute(row.szTarget, CTestRoute::Status(404, strNotFound));
    else
        m_server.SetPage(row.szTarget, row.nBody == BODY_JPEG ? m_strJpeg : m_strGif);
    strBody = row.nBody == BODY_NOT_FOUND_PAGE ? strNotFound : row.nBody == BODY_JPEG ? m_strJpeg : m_strGif;
    const std::string strURL = m_server.GetURL(row.szTarget);
    const std::string strPage = m_server.GetURL("/page.html");

    CCollageImage image;
    EXPECT_EQ(image.LoadFromURL(&m_dc, &m_session, strURL, strPage), row.bLoaded);

    ASSERT_EQ(m_server.GetRequestCount(), 1u);
    EXPECT_EQ(m_server.GetRequests()[0].Target(), row.szTarget);
    EXPECT_EQ(ReadWholeFile(DownloadPath()), strBody);
    if (row.bLoaded) {
        EXPECT_EQ(image.imageURL, strURL);
        EXPECT_EQ(image.pageURL, strPage);
        const bool bJpeg = row.nBody == BODY_JPEG;
        EXPECT_EQ(image.w, bJpeg ? m_nJpegWidth : 37u);
        EXPECT_EQ(image.h, bJpeg ? m_nJpegHeight : 23u);
        EXPECT_EQ(image.Width(), image.w);
        EXPECT_EQ(image.Height(), image.h);
        EXPECT_EQ(BitmapPixels(image), bJpeg ? m_jpegPixels : m_gifPixels);
    } else {
        EXPECT_EQ(image.imageURL, "");
        EXPECT_EQ(image.pageURL, "");
        EXPECT_FALSE(image.HasBitmap());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LoadEndingTest,
    ::testing::Values(SEndingRow{"jpg", "/pic.jpg", BODY_JPEG, true},
                      SEndingRow{"JPG", "/PIC.JPG", BODY_JPEG, true},
                      SEndingRow{"mixed_case_jpg", "/pic.JpG", BODY_JPEG, true},
                      SEndingRow{"jpeg_downloaded_then_refused", "/pic.jpeg", BODY_JPEG, false},
                      SEndingRow{"gif", "/pic.gif", BODY_GIF, true},
                      SEndingRow{"GIF", "/PIC.GIF", BODY_GIF, true},
                      SEndingRow{"gif_html", "/pic.gif.html", BODY_GIF, false},
                      SEndingRow{"gif_query", "/pic.gif?size=2", BODY_GIF, false},
                      SEndingRow{"first_jpg_not_at_end", "/p.jpg/q.jpg", BODY_JPEG, false},
                      SEndingRow{"gif_in_path_jpg_at_end", "/a.gif/b.jpg", BODY_JPEG, true},
                      SEndingRow{"jpg_in_path_gif_at_end", "/a.jpg/b.gif", BODY_GIF, true},
                      SEndingRow{"no_ending", "/picture", BODY_JPEG, false},
                      SEndingRow{"not_found_page_as_jpg", "/missing.jpg", BODY_NOT_FOUND_PAGE, false},
                      SEndingRow{"not_found_page_as_gif", "/missing.gif", BODY_NOT_FOUND_PAGE, false}),
    [](const auto& info) { return std::string(info.param.szName); });

struct SSchemeRow {
    const char* szName;
    const char* szScheme; // followed by "127.0.0.1:PORT/pic.jpg"
};

void PrintTo(const SSchemeRow& row, std::ostream* os) {
    *os << row.szName;
}

class LoadSchemeTest : public LoadFromURLTest, public ::testing::WithParamInterface<SSchemeRow> {};

// Only http is fetched: no connection is ever made for another scheme.
TEST_P(LoadSchemeTest, RefusedWithNothingOpened) {
    m_server.SetPage("/pic.jpg", m_strJpeg);
    const std::string strURL = std::string(GetParam().szScheme) + m_server.GetServer() + "/pic.jpg";
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, strURL, strURL));
    EXPECT_EQ(m_server.GetConnectionCount(), 0);
    EXPECT_EQ(image.imageURL, "");
    EXPECT_FALSE(image.HasBitmap());
}

INSTANTIATE_TEST_SUITE_P(Schemes, LoadSchemeTest,
                         ::testing::Values(SSchemeRow{"ftp", "ftp://"}, SSchemeRow{"file", "file://"},
                                           SSchemeRow{"https", "https://"}, SSchemeRow{"no_scheme", "//"},
                                           SSchemeRow{"no_host", "http:///"}),
                         [](const auto& info) { return std::string(info.param.szName); });

// A noisy colour JPEG of nWidth x nHeight at quality 98, large for its size.
std::string EncodeNoisyJpeg(JDIMENSION nWidth, JDIMENSION nHeight) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* pOut = nullptr;
    unsigned long nSize = 0;
    jpeg_mem_dest(&cinfo, &pOut, &nSize);
    cinfo.image_width = nWidth;
    cinfo.image_height = nHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 98, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t{nWidth} * 3);
    std::uint32_t nState = 1;
    while (cinfo.next_scanline < cinfo.image_height) {
        for (JSAMPLE& sample : row) {
            nState = nState * 1103515245u + 12345u;
            sample = static_cast<JSAMPLE>(nState >> 24);
        }
        JSAMPROW pRow = row.data();
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string strOut(reinterpret_cast<const char*>(pOut), nSize);
    std::free(pOut);
    return strOut;
}

// A picture of many download pieces and many reads of the decoder, then a small one into the same
// file: each bitmap holds what the layer decodes from the picture's own bytes.
TEST_F(LoadFromURLTest, LargePictureThenSmallOneDecodeFromTheirOwnBytes) {
    const std::string strLarge = EncodeNoisyJpeg(500, 400);
    ASSERT_GT(strLarge.size(), 3u * (64u << 10));
    // The layer's decode of the bytes in memory, handed over in one piece.
    SJpegHandle* hJpeg =
        JpegOpenMemory(reinterpret_cast<const unsigned char*>(strLarge.data()), strLarge.size());
    std::uint32_t nWidth = 0, nHeight = 0;
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    ASSERT_NE(pRGB, nullptr);
    std::vector<std::uint32_t> largePixels;
    for (std::size_t i = 0; i < std::size_t{nWidth} * nHeight; ++i)
        largePixels.push_back(0xff000000u | (std::uint32_t{pRGB[i * 3]} << 16) |
                              (std::uint32_t{pRGB[i * 3 + 1]} << 8) | pRGB[i * 3 + 2]);
    JpegFreeBuffer(pRGB);
    m_server.SetPage("/large.jpg", strLarge);
    m_server.SetPage("/small.jpg", m_strJpeg);

    CCollageImage large;
    ASSERT_TRUE(large.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/large.jpg"), ""));
    EXPECT_EQ(BitmapPixels(large), largePixels);
    CCollageImage small;
    ASSERT_TRUE(small.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/small.jpg"), ""));
    EXPECT_EQ(BitmapPixels(small), m_jpegPixels);
    EXPECT_EQ(ReadWholeFile(DownloadPath()), m_strJpeg);
}

TEST_F(LoadFromURLTest, OneByOneGifGivesOnePixelOfItsIndexColour) {
    m_server.SetPage("/dot.gif", kGif1x1);
    CCollageImage image;
    ASSERT_TRUE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/dot.gif"), "http://page/"));
    EXPECT_EQ(image.w, 1u);
    EXPECT_EQ(image.h, 1u);
    EXPECT_EQ(BitmapPixels(image), std::vector<std::uint32_t>{0xff123456u});
}

// Without a reference context no bitmap is made, though the decode ran and set the size.
TEST_F(LoadFromURLTest, NullContextFailsAfterTheDecode) {
    m_server.SetPage("/pic.jpg", m_strJpeg);
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(nullptr, &m_session, m_server.GetURL("/pic.jpg"), "http://page/"));
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
    EXPECT_EQ(image.w, m_nJpegWidth);
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(image.imageURL, "");
}

TEST_F(LoadFromURLTest, ServerThatCannotBeReachedFails) {
    const std::string strURL = m_server.GetURL("/pic.jpg");
    m_server.Stop();
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, strURL, strURL));
    EXPECT_FALSE(image.HasBitmap());
}

// Switched off while the body is on its way: the read in progress ends the loop, the part
// written stays in the file, and nothing is decoded.
TEST_F(LoadFromURLTest, SwitchedOffHalfWayKeepsThePartAndFails) {
    constexpr std::size_t kSent = 3000;
    std::string strBody = m_strJpeg;
    while (strBody.size() < 20000)
        strBody += m_strJpeg;
    m_server.SetRoute("/pic.jpg", CTestRoute::Fault(CTestRoute::FAULT_STALL, strBody, kSent));
    const std::string strPath = DownloadPath();

    CCollageImage image;
    bool bResult = true;
    std::thread loader(
        [&] { bResult = image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic.jpg"), ""); });
    const auto tGiveUp = std::chrono::steady_clock::now() + 20s;
    while (FileSize(strPath) < kSent && std::chrono::steady_clock::now() < tGiveUp)
        std::this_thread::sleep_for(5ms);
    g_bRunning.store(false);
    loader.join();

    EXPECT_FALSE(bResult);
    EXPECT_EQ(ReadWholeFile(strPath), strBody.substr(0, kSent));
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(image.w, 0u);
    EXPECT_EQ(image.imageURL, "");
}

TEST_F(LoadFromURLTest, SwitchedOffBeforeTheStartFetchesNothing) {
    m_server.SetPage("/pic.jpg", m_strJpeg);
    g_bRunning.store(false);
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic.jpg"), ""));
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

// A connection closed mid-body is dropped like a failed open; the part is never decoded.
TEST_F(LoadFromURLTest, BodyCutShortByTheServerFails) {
    m_server.SetRoute("/pic.jpg", CTestRoute::Fault(CTestRoute::FAULT_CUT, m_strJpeg, m_strJpeg.size() / 2));
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic.jpg"), ""));
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(image.imageURL, "");
}

struct SBoundRow {
    const char* szName;
    long nBoundOffset; // bound = size of the picture + this
    bool bLoaded;
};

void PrintTo(const SBoundRow& row, std::ostream* os) {
    *os << row.szName;
}

class LoadBoundTest : public LoadFromURLTest, public ::testing::WithParamInterface<SBoundRow> {};

// A body may reach the bound but not pass it; one that passes it is dropped undecoded.
TEST_P(LoadBoundTest, BodyPastTheBoundIsDropped) {
    CPictureLoadSettings settings;
    settings.nMaxDownloadBytes =
        static_cast<std::uint64_t>(static_cast<long>(m_strJpeg.size()) + GetParam().nBoundOffset);
    CProcessLoadSettings::Set(settings);
    m_server.SetPage("/pic.jpg", m_strJpeg);
    CCollageImage image;
    EXPECT_EQ(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic.jpg"), ""), GetParam().bLoaded);
    EXPECT_LE(FileSize(DownloadPath()), settings.nMaxDownloadBytes);
}

INSTANTIATE_TEST_SUITE_P(Bounds, LoadBoundTest,
                         ::testing::Values(SBoundRow{"at_bound", 0, true}, SBoundRow{"one_past", -1, false},
                                           SBoundRow{"far_past", -1000, false}),
                         [](const auto& info) { return std::string(info.param.szName); });

// A server that streams without end stops at the bound instead of filling the disk.
TEST_F(LoadFromURLTest, EndlessBodyStopsAtTheBound) {
    CPictureLoadSettings settings;
    settings.nMaxDownloadBytes = 1u << 20;
    CProcessLoadSettings::Set(settings);
    m_server.SetRoute("/endless.gif", CTestRoute::Fault(CTestRoute::FAULT_ENDLESS_LINE));
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/endless.gif"), ""));
    const std::uint64_t nSize = FileSize(DownloadPath());
    EXPECT_LE(nSize, settings.nMaxDownloadBytes);
    EXPECT_GT(nSize, settings.nMaxDownloadBytes - 512);
}

TEST(LoadSettingsTest, DefaultBoundIs64MiB) {
    EXPECT_EQ(CPictureLoadSettings{}.nMaxDownloadBytes, 64u * 1024 * 1024);
}

struct SBudgetRow {
    const char* szName;
    long nBudgetOffset; // budget = bytes of the 37 x 23 picture's bitmap + this
    bool bLoaded;
};

void PrintTo(const SBudgetRow& row, std::ostream* os) {
    *os << row.szName;
}

class LoadBudgetTest : public LoadFromURLTest, public ::testing::WithParamInterface<SBudgetRow> {};

// A picture's bitmap may fill the budget but not pass it; one that would pass it is refused before
// its bitmap is made, with a trace, and takes nothing from the budget.
TEST_P(LoadBudgetTest, PictureThatWouldPassTheBudgetIsRefused) {
    const std::uint64_t nBytes = std::uint64_t{37} * 23 * 4;
    CPictureLoadSettings settings;
    settings.nBitmapBudgetBytes =
        static_cast<std::uint64_t>(static_cast<long>(nBytes) + GetParam().nBudgetOffset);
    CProcessLoadSettings::Set(settings);
    m_server.SetPage("/pic.gif", m_strGif);
    const std::uint64_t nBefore = CBitmapBudget::ForPictures().GetBytesInUse();
    {
        CCollageImage image;
        ::testing::internal::CaptureStderr();
        const bool bLoaded = image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/pic.gif"), "");
        const std::string strTrace = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(bLoaded, GetParam().bLoaded);
        EXPECT_EQ(image.HasBitmap(), GetParam().bLoaded);
        EXPECT_EQ(image.GetReservedBytes(), GetParam().bLoaded ? nBytes : 0u);
        EXPECT_EQ(CBitmapBudget::ForPictures().GetBytesInUse(), nBefore + image.GetReservedBytes());
        const bool bTraced = !GetParam().bLoaded && IsTraceEnabled();
        EXPECT_EQ(strTrace,
                  bTraced ? "Picture refused: its bitmap would pass the picture memory budget.\n" : "");
    }
    EXPECT_EQ(CBitmapBudget::ForPictures().GetBytesInUse(), nBefore);
}

INSTANTIATE_TEST_SUITE_P(Budgets, LoadBudgetTest,
                         ::testing::Values(SBudgetRow{"fills_the_budget", 0, true},
                                           SBudgetRow{"one_byte_past", -1, false},
                                           SBudgetRow{"far_past", -3000, false}),
                         [](const auto& info) { return std::string(info.param.szName); });

// 35 bytes that claim 1024 x 1024 pixels, a 4 MiB bitmap: the budget takes two of them, refuses the
// third, still takes a small picture, and takes the large one again once a picture has gone.
TEST_F(LoadFromURLTest, SmallFilesClaimingLargePicturesStopAtTheBudget) {
    CPictureLoadSettings settings;
    settings.nBitmapBudgetBytes = 10u << 20;
    CProcessLoadSettings::Set(settings);
    m_server.SetPage("/claim.gif", GifClaiming(1024, 1024));
    m_server.SetPage("/dot.gif", kGif1x1);
    const std::string strClaim = m_server.GetURL("/claim.gif");
    const CBitmapBudget& budget = CBitmapBudget::ForPictures();
    const std::uint64_t nBefore = budget.GetBytesInUse();

    std::vector<std::unique_ptr<CCollageImage>> pictures;
    for (int i = 0; i < 2; ++i) {
        pictures.push_back(std::make_unique<CCollageImage>());
        ASSERT_TRUE(pictures.back()->LoadFromURL(&m_dc, &m_session, strClaim, "")) << i;
        EXPECT_EQ(pictures.back()->Width(), 1024u);
    }
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + (8u << 20));
    CCollageImage refused;
    EXPECT_FALSE(refused.LoadFromURL(&m_dc, &m_session, strClaim, ""));
    EXPECT_FALSE(refused.HasBitmap());
    EXPECT_EQ(refused.imageURL, "");
    pictures.push_back(std::make_unique<CCollageImage>());
    EXPECT_TRUE(pictures.back()->LoadFromURL(&m_dc, &m_session, m_server.GetURL("/dot.gif"), ""));
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + (8u << 20) + 4);

    pictures.erase(pictures.begin());
    CCollageImage later;
    EXPECT_TRUE(later.LoadFromURL(&m_dc, &m_session, strClaim, ""));
    pictures.clear();
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + (4u << 20));
}

// As in the program: pictures are loaded on one thread and destroyed on another. The bitmaps alive
// together never pass the budget, and the budget is empty again once every picture has gone.
TEST_F(LoadFromURLTest, PicturesLoadedAndDestroyedOnTwoThreadsStayWithinTheBudget) {
    constexpr int kLoads = 16;
    constexpr std::uint64_t kBudget = 9u << 20;
    CPictureLoadSettings settings;
    settings.nBitmapBudgetBytes = kBudget;
    CProcessLoadSettings::Set(settings);
    m_server.SetPage("/claim.gif", GifClaiming(1024, 1024));
    m_server.SetPage("/dot.gif", kGif1x1);
    const std::uint64_t nBefore = CBitmapBudget::ForPictures().GetBytesInUse();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<CCollageImage>> finished;
    bool bDone = false;
    int nLoaded = 0;
    int nRefused = 0;
    bool bPassed = false;
    std::thread loader([&] {
        for (int i = 0; i < kLoads; ++i) {
            auto pImage = std::make_unique<CCollageImage>();
            const char* szTarget = i % 4 == 3 ? "/dot.gif" : "/claim.gif";
            const bool bLoaded = pImage->LoadFromURL(&m_dc, &m_session, m_server.GetURL(szTarget), "");
            const bool bWithin = CBitmapBudget::ForPictures().GetBytesInUse() <= nBefore + kBudget;
            std::lock_guard lock(mutex);
            bPassed = bPassed || !bWithin;
            if (bLoaded) {
                ++nLoaded;
                finished.push_back(std::move(pImage));
            } else {
                ++nRefused;
            }
            changed.notify_one();
        }
        std::lock_guard lock(mutex);
        bDone = true;
        changed.notify_one();
    });
    // Keeps the last two pictures, as a small collage would, and destroys the older ones.
    std::deque<std::unique_ptr<CCollageImage>> onScreen;
    std::unique_lock lock(mutex);
    while (!bDone || !finished.empty()) {
        if (!changed.wait_for(lock, 20s, [&] { return bDone || !finished.empty(); }))
            break;
        while (!finished.empty()) {
            onScreen.push_back(std::move(finished.front()));
            finished.pop_front();
            if (onScreen.size() > 2)
                onScreen.pop_front();
        }
    }
    lock.unlock();
    loader.join();
    onScreen.clear();

    EXPECT_FALSE(bPassed);
    EXPECT_EQ(nLoaded + nRefused, kLoads);
    // The third large picture finds the first two still alive.
    EXPECT_GT(nRefused, 0);
    EXPECT_GT(nLoaded, 4);
    EXPECT_EQ(CBitmapBudget::ForPictures().GetBytesInUse(), nBefore);
}

TEST(LoadSettingsTest, DefaultBitmapBudgetIs512MiB) {
    EXPECT_EQ(CPictureLoadSettings{}.nBitmapBudgetBytes, 512u * 1024 * 1024);
}

// Each download starts from an empty file: a short picture after a long body leaves no tail.
TEST_F(LoadFromURLTest, LaterDownloadReplacesTheWholeFile) {
    m_server.SetPage("/big.gif", m_strGif + std::string(5000, 'z'));
    m_server.SetPage("/dot.gif", kGif1x1);
    CCollageImage first;
    first.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/big.gif"), "");
    CCollageImage second;
    EXPECT_TRUE(second.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/dot.gif"), ""));
    EXPECT_EQ(ReadWholeFile(DownloadPath()), kGif1x1);
}

struct SFileRow {
    const char* szName;
    const char* szFile; // under the JPEG test data
    bool bLoaded;
};

void PrintTo(const SFileRow& row, std::ostream* os) {
    *os << row.szName;
}

class LoadJpegFileTest : public LoadFromURLTest, public ::testing::WithParamInterface<SFileRow> {};

// A file the JPEG layer refuses gives no picture; a partial decode still counts as one.
TEST_P(LoadJpegFileTest, DecodedOrRefused) {
    CCollageImage image;
    EXPECT_EQ(image.LoadJPEG(&m_dc, std::string(KELVANE_TEST_DATA) + "/jpeg/" + GetParam().szFile),
              GetParam().bLoaded);
    EXPECT_EQ(image.HasBitmap(), GetParam().bLoaded);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadJpegFileTest,
                         ::testing::Values(SFileRow{"colour", "colour_37x23_odd.jpg", true},
                                           SFileRow{"gray", "gray_3x2.jpg", true},
                                           SFileRow{"truncated", "truncated_half.jpg", true},
                                           SFileRow{"empty", "empty.jpg", false},
                                           SFileRow{"not_a_jpeg", "not_a_jpeg.jpg", false},
                                           SFileRow{"missing", "no_such_file.jpg", false}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST_F(LoadFromURLTest, GifFileThatIsNotAGifIsRefused) {
    CCollageImage image;
    EXPECT_FALSE(image.LoadGIF(&m_dc, m_strJpegPath));
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(image.w, 0u);
    EXPECT_EQ(image.h, 0u);
}

} // namespace
