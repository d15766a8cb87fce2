// From a finished download to a finished picture: LoadJPEG and LoadGIF (decode plus the pixel
// transfer into the picture's bitmap) against the bare decode of the same file, interleaved in
// the same run. The figure is the ratio load / decode; the transfer should add little to it.

#include "BenchJpegWriter.h"
#include "CollageImage.h"
#include "DrawingContext.h"
#include "GIFDecoder.h"
#include "JpegLayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

using Clock = std::chrono::steady_clock;

// Smooth shapes with a little noise, as photographs and drawings tend to be.
int Sample(int x, int y, int c, int nWidth, int nHeight, unsigned& nState) {
    nState = nState * 1103515245u + 12345u;
    const int noise = static_cast<int>((nState >> 16) % 13) - 6;
    const int cx = x - nWidth / 2;
    const int cy = y - nHeight / 2;
    const int r2 = (cx * cx + cy * cy) * 256 / (nWidth * nWidth + 1);
    const int v = (x * (3 + c) + y * (5 - c)) * 255 / (nWidth + nHeight) / 4 + r2 % 160 +
                  ((x / 24 + y / 24 + c) % 3) * 20 + noise;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void WriteJpeg(const std::string& strPath, int nWidth, int nHeight) {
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
    GifFileType* pGif = EGifOpenFileName(strPath.c_str(), false, &nError);
    if (pGif == nullptr) {
        std::fprintf(stderr, "%s: cannot write\n", strPath.c_str());
        std::exit(1);
    }
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>((i * 3) & 255),
                                  static_cast<GifByteType>(255 - i)};
    ColorMapObject* pMap = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(pGif, nWidth, nHeight, 8, 0, pMap);
    EGifPutImageDesc(pGif, 0, 0, nWidth, nHeight, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(nWidth));
    unsigned nState = 11;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            line[static_cast<std::size_t>(x)] =
                static_cast<GifPixelType>(Sample(x, y, 0, nWidth, nHeight, nState));
        EGifPutLine(pGif, line.data(), nWidth);
    }
    EGifCloseFile(pGif, &nError);
    GifFreeMapObject(pMap);
}

std::string DataPath(const char* szName) {
    const std::filesystem::path dir = std::filesystem::path(KELVANE_BENCH_DATA) / "load";
    std::filesystem::create_directories(dir);
    return (dir / szName).string();
}

const std::string& JpegFile() {
    static const std::string s_strPath = [] {
        std::string strPath = DataPath("photo_1920x1080.jpg");
        WriteJpeg(strPath, 1920, 1080);
        return strPath;
    }();
    return s_strPath;
}

const std::string& GifFile() {
    static const std::string s_strPath = [] {
        std::string strPath = DataPath("drawing_1024x768.gif");
        WriteGif(strPath, 1024, 768);
        return strPath;
    }();
    return s_strPath;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void DecodeJpegOnly(const std::string& strPath) {
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    benchmark::DoNotOptimize(pRGB);
    JpegFreeBuffer(pRGB);
}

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
    for (auto _ : state) {
        auto timeDecode = [&] {
            const auto t0 = Clock::now();
            decode(strPath);
            tDecode += Clock::now() - t0;
        };
        Clock::duration tThisLoad{};
        auto timeLoad = [&] {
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
        state.SetIterationTime(Seconds(tThisLoad));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = Seconds(tDecode) * 1000 / n;
    state.counters["load_ms"] = Seconds(tLoad) * 1000 / n;
    state.counters["load_per_decode"] = Seconds(tLoad) / Seconds(tDecode);
}

void BM_LoadJPEG_1920x1080(benchmark::State& state) {
    RunPaired(state, JpegFile(), &DecodeJpegOnly,
              [](CCollageImage& image, CDrawingContext* pDC, const std::string& strPath) {
                  return image.LoadJPEG(pDC, strPath);
              });
}

void BM_LoadGIF_1024x768(benchmark::State& state) {
    RunPaired(state, GifFile(), &DecodeGifOnly,
              [](CCollageImage& image, CDrawingContext* pDC, const std::string& strPath) {
                  return image.LoadGIF(pDC, strPath);
              });
}

BENCHMARK(BM_LoadJPEG_1920x1080)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGIF_1024x768)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
