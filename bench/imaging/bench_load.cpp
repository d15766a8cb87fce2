// A picture load, two ways, each against a peer in the same run with the two interleaved:
// - over loopback: LoadFromURL (request, download into the file, decode, bitmap) against libcurl
//   fetching the same URL into memory plus the bare library decode (libjpeg-turbo or giflib, to
//   R, G, B); the figure is peer_per_load, the peer's time over the load's (1.0: as fast);
// - from a finished download: LoadJPEG and LoadGIF against the program's own bare decode of the
//   same file; the figure is load_per_decode, which the bitmap should add little to.

#include "BenchJpegWriter.h"
#include "CollageImage.h"
#include "DrawingContext.h"
#include "GIFDecoder.h"
#include "HttpSession.h"
#include "JpegLayer.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

// Smooth shapes with a little noise, as photographs and drawings tend to be.
int Sample(int x, int y, int c, int nWidth, int nHeight, unsigned& nState) {
    // The state advances on every call, so the components of one pixel get different noise, and
    // the order of the calls decides the picture.
    nState = nState * 1103515245u + 12345u;
    const int noise = static_cast<int>((nState >> 16) % 13) - 6;
    const int cx = x - nWidth / 2;
    const int cy = y - nHeight / 2;
    // Squared distance from the centre, scaled by the width. The largest picture, 1920x1080,
    // reaches (960 * 960 + 540 * 540) * 256, about 311 million, which still fits an int.
    const int r2 = (cx * cx + cy * cy) * 256 / (nWidth * nWidth + 1);
    // A slanted gradient, rings that start again every 160 steps, diagonal bands of 0, 20 or 40,
    // and noise of -6..6. At the top left of a 32x32 picture with c = 0 the gradient and band are
    // 0 and r2 is 512 * 256 / 1025 = 127, so v lies in 121..133.
    const int v = (x * (3 + c) + y * (5 - c)) * 255 / (nWidth + nHeight) / 4 + r2 % 160 +
                  ((x / 24 + y / 24 + c) % 3) * 20 + noise;
    // The range 0..255 serves both uses: WriteJpeg stores the value as a colour sample, WriteGif
    // as an index into its 256 colours.
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void WriteJpeg(const std::string& strPath, int nWidth, int nHeight) {
    // A fixed start, so the picture is the same in every run.
    unsigned nState = 7;
    WriteBenchJpeg(strPath, nWidth, nHeight, false, [&](int y, unsigned char* pRow) {
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
                pRow[std::size_t(x) * 3 + c] =
                    static_cast<unsigned char>(Sample(x, y, c, nWidth, nHeight, nState));
    });
}

void WriteGif(const std::string& strPath, int nWidth, int nHeight) {
    int nError = 0;
    // The false lets giflib replace a file left by an earlier run.
    GifFileType* pGif = EGifOpenFileName(strPath.c_str(), false, &nError);
    if (pGif == nullptr) {
        std::fprintf(stderr, "%s: cannot write\n", strPath.c_str());
        std::exit(1);
    }
    GifColorType colours[256];
    // Each index gets its own colour, since red is the index itself: 100 becomes 100, 300 & 255 =
    // 44, 155.
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>((i * 3) & 255),
                                  static_cast<GifByteType>(255 - i)};
    // giflib copies the colours here and copies the map again into the screen description, so pMap
    // stays ours and is freed at the end.
    ColorMapObject* pMap = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(pGif, nWidth, nHeight, 8, 0, pMap);
    // No colour map of its own, so the image uses the screen's. It must not be interlaced:
    // PeerDecodeGif takes the rows in the order they are stored.
    EGifPutImageDesc(pGif, 0, 0, nWidth, nHeight, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(nWidth));
    unsigned nState = 11;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            line[static_cast<std::size_t>(x)] =
                static_cast<GifPixelType>(Sample(x, y, 0, nWidth, nHeight, nState));
        EGifPutLine(pGif, line.data(), nWidth);
    }
    // Writes the end of the file and frees pGif, which must not be used afterwards.
    EGifCloseFile(pGif, &nError);
    GifFreeMapObject(pMap);
}

std::string DataPath(const char* szName) {
    const std::filesystem::path dir = std::filesystem::path(KELVANE_BENCH_DATA) / "load";
    std::filesystem::create_directories(dir);
    return (dir / szName).string();
}

// szName is the file name, the path on the loopback server and the key that the benchmarks pass
// in; its ending chooses the encoder in PictureFile.
struct SPicture {
    const char* szName;
    int nWidth;
    int nHeight;
};

// A photograph and a drawing of screen size, and small pictures of the sizes most pictures of the
// web have.
constexpr SPicture kPictures[] = {
    {"photo_1920x1080.jpg", 1920, 1080}, {"drawing_1024x768.gif", 1024, 768}, {"small_100x80.jpg", 100, 80},
    {"icon_32x32.jpg", 32, 32},          {"small_100x80.gif", 100, 80},       {"icon_32x32.gif", 32, 32},
};

// The picture's file, made on first use.
const std::string& PictureFile(const std::string& strName) {
    // Map entries do not move when others are added, so the returned references stay valid for
    // later callers.
    static std::map<std::string, std::string> s_paths;
    auto it = s_paths.find(strName);
    if (it != s_paths.end())
        return it->second;
    for (const SPicture& picture : kPictures) {
        if (strName != picture.szName)
            continue;
        const std::string strPath = DataPath(picture.szName);
        // Anything that does not end in .jpg is written as a GIF.
        if (strName.ends_with(".jpg"))
            WriteJpeg(strPath, picture.nWidth, picture.nHeight);
        else
            WriteGif(strPath, picture.nWidth, picture.nHeight);
        return s_paths.emplace(strName, strPath).first->second;
    }
    std::fprintf(stderr, "%s: no such picture\n", strName.c_str());
    std::exit(1);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadWholeFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The bare side of the pair for LoadJPEG. RunPaired times the whole call, so opening the file and
// freeing the pixels count as decoding.
void DecodeJpegOnly(const std::string& strPath) {
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    benchmark::DoNotOptimize(pRGB);
    JpegFreeBuffer(pRGB);
}

// The bare side for LoadGIF. The decoder is built anew for each call, and the pixels are freed on
// return, still within the measured time.
void DecodeGifOnly(const std::string& strPath) {
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    auto pRGB = decoder.GIFRead(strPath, nWidth, nHeight);
    benchmark::DoNotOptimize(pRGB.get());
}

// Each iteration runs the bare decode and the load once each, in alternating order so that
// neither always finds the file and the allocator warm; the reported time is the load's.
template <typename Decode, typename Load>
void RunPaired(benchmark::State& state, const std::string& strPath, Decode decode, Load load) {
    CDrawingContext dc;
    Clock::duration tDecode{};
    Clock::duration tLoad{};
    bool bDecodeFirst = true;
    for ([[maybe_unused]] auto _ : state) {
        auto timeDecode = [&] {
            const auto t0 = Clock::now();
            decode(strPath);
            tDecode += Clock::now() - t0;
        };
        Clock::duration tThisLoad{};
        auto timeLoad = [&] {
            // Built before the clock starts and destroyed after it has stopped, so the load alone
            // is measured.
            auto pImage = std::make_unique<CCollageImage>();
            const auto t0 = Clock::now();
            const bool bLoaded = load(*pImage, &dc, strPath);
            tThisLoad = Clock::now() - t0;
            if (!bLoaded)
                state.SkipWithError("the load failed");
        };
        if (bDecodeFirst) {
            timeDecode();
            timeLoad();
        } else {
            timeLoad();
            timeDecode();
        }
        bDecodeFirst = !bDecodeFirst;
        tLoad += tThisLoad;
        // Hands the library the load's time as the iteration's time, leaving the decode out; this
        // needs UseManualTime at the registration.
        state.SetIterationTime(Seconds(tThisLoad));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = Seconds(tDecode) * 1000 / n;
    state.counters["load_ms"] = Seconds(tLoad) * 1000 / n;
    // A load of 12 ms over a decode of 10 ms gives 1.2: the load costs a fifth more than the
    // decode by itself.
    state.counters["load_per_decode"] = Seconds(tLoad) / Seconds(tDecode);
}

// ---------------------------------------------------------------- the peer over loopback

std::size_t AppendBody(char* pData, std::size_t nSize, std::size_t nCount, void* pBody) {
    // libcurl delivers a body in pieces, so each call appends and the caller empties the vector
    // before a transfer. Returning any other number than the bytes offered would make libcurl
    // abort the transfer.
    auto& body = *static_cast<std::vector<unsigned char>*>(pBody);
    body.insert(body.end(), pData, pData + nSize * nCount);
    return nSize * nCount;
}

// pub must remain the first member, because the error handler casts libjpeg's pointer to it back
// to this struct.
struct SPeerJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jumpBack;
};

// Must not return to libjpeg; it lands in the setjmp branch of PeerDecodeJpeg, which cleans up and
// reports failure.
[[noreturn]] void PeerJpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<SPeerJpegError*>(cinfo->err)->jumpBack, 1);
}

// Plain libjpeg-turbo from memory: default parameters, rows read several at a time straight into
// the R, G, B buffer (colour pictures only, as the benchmark's are).
bool PeerDecodeJpeg(const std::vector<unsigned char>& body) {
    jpeg_decompress_struct cinfo{};
    SPeerJpegError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = PeerJpegErrorExit;
    // volatile keeps the value assigned after setjmp readable in the error branch, which frees it.
    unsigned char* volatile pRGB = nullptr;
    if (setjmp(err.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pRGB);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the vector, so body must stay unchanged until the decode is
    // over.
    jpeg_mem_src(&cinfo, body.data(), static_cast<unsigned long>(body.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t nStride = std::size_t{cinfo.output_width} * cinfo.output_components;
    pRGB = static_cast<unsigned char*>(std::malloc(nStride * cinfo.output_height));
    JSAMPROW rows[16];
    // If the allocation failed, the loop is skipped; jpeg_finish_decompress then finds rows unread
    // and raises an error, so the function returns false through the setjmp branch.
    while (pRGB != nullptr && cinfo.output_scanline < cinfo.output_height) {
        // Pointers beyond the last row are held at the last row. With 80 rows and output_scanline
        // at 72, the first eight entries are rows 72 to 79 and the other eight repeat row 79.
        for (JDIMENSION i = 0; i < 16; ++i)
            rows[i] = pRGB + std::min(cinfo.output_scanline + i, cinfo.output_height - 1) * nStride;
        // libjpeg may deliver fewer rows than asked for. The loop goes by output_scanline and
        // rebuilds the pointers each time, so no row is skipped.
        jpeg_read_scanlines(&cinfo, rows,
                            std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // libjpeg wrote the rows: nothing here can be left out.
    const bool bDecoded = pRGB != nullptr;
    std::free(pRGB);
    return bDecoded;
}

// A read position in a body owned by the caller. nPos never passes the body's size, which keeps
// the subtraction in ReadGifMemory from wrapping.
struct SGifMemory {
    const std::vector<unsigned char>* pBody;
    std::size_t nPos;
};

int ReadGifMemory(GifFileType* pGif, GifByteType* pDest, int nCount) {
    auto& source = *static_cast<SGifMemory*>(pGif->UserData);
    // Near the end this gives fewer bytes than asked for, and giflib treats a short read as an
    // error.
    const std::size_t nTake = std::min(static_cast<std::size_t>(nCount), source.pBody->size() - source.nPos);
    std::memcpy(pDest, source.pBody->data() + source.nPos, nTake);
    source.nPos += nTake;
    return static_cast<int>(nTake);
}

// Plain giflib from memory: records up to the first image, its indices, then R, G, B through its
// colour table (the benchmark's pictures are not interlaced).
bool PeerDecodeGif(const std::vector<unsigned char>& body) {
    SGifMemory source{&body, 0};
    int nError = 0;
    // giflib keeps the address of source as its user data, so source has to outlive pGif.
    GifFileType* pGif = DGifOpen(&source, &ReadGifMemory, &nError);
    if (pGif == nullptr)
        return false;
    bool bDecoded = false;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // Stops at the first image, at the terminator or at a failure. Each break leaves bDecoded
    // false and still reaches DGifCloseFile below.
    while (!bDecoded && DGifGetRecordType(pGif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            int nCode = 0;
            GifByteType* pExtension = nullptr;
            if (DGifGetExtension(pGif, &nCode, &pExtension) != GIF_OK)
                break;
            // An extension is a chain of blocks and pExtension turns null after the last. The
            // chain has to be read through before the next record can be.
            while (pExtension != nullptr && DGifGetExtensionNext(pGif, &pExtension) == GIF_OK) {
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(pGif) != GIF_OK)
            break;
        const std::size_t nPixels = std::size_t(pGif->Image.Width) * pGif->Image.Height;
        // An image's own colour table takes precedence over the one for the whole screen.
        const ColorMapObject* pMap = pGif->Image.ColorMap ? pGif->Image.ColorMap : pGif->SColorMap;
        auto pIndices = std::make_unique_for_overwrite<GifPixelType[]>(nPixels);
        // One call reads the indices of all rows, as giflib counts pixels and not lines. The
        // largest picture here has 1024 * 768 = 786432 of them.
        if (pMap == nullptr || DGifGetLine(pGif, pIndices.get(), static_cast<int>(nPixels)) != GIF_OK)
            break;
        auto pRGB = std::make_unique_for_overwrite<unsigned char[]>(nPixels * 3);
        for (std::size_t i = 0; i < nPixels; ++i) {
            // The remainder keeps an index inside a shorter table: index 20 with 16 colours reads
            // entry 4. With 256 colours it changes nothing.
            const GifColorType& colour = pMap->Colors[pIndices[i] % pMap->ColorCount];
            pRGB[i * 3] = colour.Red;
            pRGB[i * 3 + 1] = colour.Green;
            pRGB[i * 3 + 2] = colour.Blue;
        }
        benchmark::DoNotOptimize(pRGB.get());
        bDecoded = true;
    }
    DGifCloseFile(pGif, &nError);
    return bDecoded;
}

// The pictures on a loopback server, one URL each.
class CPictureSite {
public:
    // PictureFile creates the files as needed, so the first loopback benchmark makes every picture
    // in kPictures, not just its own. The peer's fetch then involves no file reading of its own.
    CPictureSite() {
        for (const SPicture& picture : kPictures)
            m_server.SetPage(std::string("/") + picture.szName, ReadWholeFile(PictureFile(picture.szName)));
    }
    std::string GetURL(const char* szName) const { return m_server.GetURL(std::string("/") + szName); }

private:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestHttpServer m_server;
};

// Built on the first call, so a run limited to the file benchmarks starts no server.
CPictureSite& Site() {
    static CPictureSite s_site;
    return s_site;
}

// Each iteration loads the picture from its URL and runs the peer on it once each, in alternating
// order; the reported time is the load's.
void RunLoopback(benchmark::State& state, const char* szName,
                 bool (*peerDecode)(const std::vector<unsigned char>&)) {
    // The first call sets up the whole site, which happens ahead of the timed loop.
    const std::string strURL = Site().GetURL(szName);
    g_bRunning.store(true);
    CHttpSession session;
    CDrawingContext dc;
    // One handle serves all iterations, so libcurl can keep its connection open between them; the
    // load likewise keeps one session.
    CURL* pCurl = curl_easy_init();
    std::vector<unsigned char> body;
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_URL, strURL.c_str());
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &AppendBody);
    // libcurl stores only this address, so body must exist until the handle is cleaned up.
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &body);
    Clock::duration tPeer{};
    Clock::duration tLoad{};
    bool bPeerFirst = true;
    for ([[maybe_unused]] auto _ : state) {
        auto timePeer = [&] {
            const auto t0 = Clock::now();
            // Clearing keeps the capacity, so after the first fetch the vector need not grow again
            // for the same picture.
            body.clear();
            // An HTTP error page still counts as CURLE_OK here; it is the decode that fails on it.
            if (curl_easy_perform(pCurl) != CURLE_OK || !peerDecode(body))
                state.SkipWithError("the peer failed");
            tPeer += Clock::now() - t0;
        };
        Clock::duration tThisLoad{};
        auto timeLoad = [&] {
            auto pImage = std::make_unique<CCollageImage>();
            const auto t0 = Clock::now();
            const bool bLoaded = pImage->LoadFromURL(&dc, &session, strURL, "");
            tThisLoad = Clock::now() - t0;
            if (!bLoaded)
                state.SkipWithError("the load failed");
        };
        if (bPeerFirst) {
            timePeer();
            timeLoad();
        } else {
            timeLoad();
            timePeer();
        }
        bPeerFirst = !bPeerFirst;
        tLoad += tThisLoad;
        state.SetIterationTime(Seconds(tThisLoad));
    }
    curl_easy_cleanup(pCurl);
    const double n = static_cast<double>(state.iterations());
    state.counters["peer_ms"] = Seconds(tPeer) * 1000 / n;
    state.counters["load_ms"] = Seconds(tLoad) * 1000 / n;
    // 12 ms for the peer over 10 ms for the load gives 1.2, so above 1 the load is the faster.
    state.counters["peer_per_load"] = Seconds(tPeer) / Seconds(tLoad);
}

// The decoder passed along must match the file's format, as RunLoopback does not look at the
// name's ending.
void BM_LoopbackJPEG_1920x1080(benchmark::State& state) {
    RunLoopback(state, "photo_1920x1080.jpg", &PeerDecodeJpeg);
}
void BM_LoopbackJPEG_100x80(benchmark::State& state) {
    RunLoopback(state, "small_100x80.jpg", &PeerDecodeJpeg);
}
void BM_LoopbackJPEG_32x32(benchmark::State& state) {
    RunLoopback(state, "icon_32x32.jpg", &PeerDecodeJpeg);
}
void BM_LoopbackGIF_1024x768(benchmark::State& state) {
    RunLoopback(state, "drawing_1024x768.gif", &PeerDecodeGif);
}
void BM_LoopbackGIF_100x80(benchmark::State& state) {
    RunLoopback(state, "small_100x80.gif", &PeerDecodeGif);
}
void BM_LoopbackGIF_32x32(benchmark::State& state) {
    RunLoopback(state, "icon_32x32.gif", &PeerDecodeGif);
}

// ---------------------------------------------------------------- from a finished download

template <typename Load>
void RunFilePair(benchmark::State& state, const char* szName, void (*decode)(const std::string&), Load load) {
    // The file is made, if need be, while the arguments are evaluated, before any clock starts.
    RunPaired(state, PictureFile(szName), decode, load);
}

// This and LoadGifFile give the two member functions the one call form that RunPaired uses.
bool LoadJpegFile(CCollageImage& image, CDrawingContext* pDC, const std::string& strPath) {
    return image.LoadJPEG(pDC, strPath);
}

bool LoadGifFile(CCollageImage& image, CDrawingContext* pDC, const std::string& strPath) {
    return image.LoadGIF(pDC, strPath);
}

// Pairs the decode and the load on one file; both functions must be for the same format.
void BM_LoadJPEG_1920x1080(benchmark::State& state) {
    RunFilePair(state, "photo_1920x1080.jpg", &DecodeJpegOnly, &LoadJpegFile);
}
void BM_LoadJPEG_100x80(benchmark::State& state) {
    RunFilePair(state, "small_100x80.jpg", &DecodeJpegOnly, &LoadJpegFile);
}
void BM_LoadGIF_1024x768(benchmark::State& state) {
    RunFilePair(state, "drawing_1024x768.gif", &DecodeGifOnly, &LoadGifFile);
}
void BM_LoadGIF_100x80(benchmark::State& state) {
    RunFilePair(state, "small_100x80.gif", &DecodeGifOnly, &LoadGifFile);
}

// With manual time only the load counts towards MinTime, so a benchmark runs longer than the
// seconds given here: the peer's or decode's share comes on top.
BENCHMARK(BM_LoopbackJPEG_1920x1080)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoopbackJPEG_100x80)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoopbackJPEG_32x32)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoopbackGIF_1024x768)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoopbackGIF_100x80)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoopbackGIF_32x32)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoadJPEG_1920x1080)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadJPEG_100x80)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoadGIF_1024x768)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGIF_100x80)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

// The registrations above take place before main begins, but no picture is written until a
// benchmark that needs it runs.
BENCHMARK_MAIN();
