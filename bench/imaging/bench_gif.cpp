// GIF decoding throughput in megapixels a second against giflib and stb_image, decoding the same
// files to R, G, B in the same run. The giflib peer does what a plain giflib program does: its file
// reader, one line at a time (rows put in place for interlaced images), then the colour table.
// The inputs are written at start-up with giflib's encoder, the same every run.

#include "GIFDecoder.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Chooses the generator in MakeFiles: Photo goes to MakePhoto, while Drawing and Icon share
// MakeDrawing and differ only by the size of the set.
enum class EContent { Photo, Drawing, Icon };

// One group of similar test files. The name is used as the file name stem, as the key in g_files
// and as the last part of the benchmark names, so it has to be unique among the sets.
struct SSet {
    const char* szName;
    EContent content;
    int nWidth, nHeight;
    bool bInterlaced;
    int nFiles;
};

// The icons set is 64 files of 1024 pixels, 65536 pixels in all, against 2359296 for the three
// large pictures of each other set, so there the cost of opening and setting up a file weighs far
// more.
constexpr SSet kSets[] = {
    {"photo", EContent::Photo, 1024, 768, false, 3},
    {"interlaced", EContent::Photo, 1024, 768, true, 3},
    {"drawing", EContent::Drawing, 1024, 768, false, 3},
    {"icons", EContent::Icon, 32, 32, false, 64},
};

// A palette picture: aIndices holds nWidth * nHeight entries row by row from the top, each an
// index into aColours.
struct SPicture {
    int nWidth = 0, nHeight = 0;
    std::vector<GifByteType> aIndices;
    std::vector<GifColorType> aColours;
};

// A photo-like scene (smooth light, a few soft shapes, sensor noise) dithered onto a 3-3-2 palette
// with Floyd-Steinberg error diffusion, the way a photo reaches 256 colours.
SPicture MakePhoto(int nWidth, int nHeight, unsigned nSeed) {
    SPicture picture{nWidth, nHeight, {}, {}};
    for (int i = 0; i < 256; ++i) {
        // The index is rrrgggbb, each field stretched to 0..255. Index 182 is 101 101 10 in
        // binary: red 5 * 255 / 7 = 182, green the same, blue 2 * 255 / 3 = 170.
        picture.aColours.push_back({static_cast<GifByteType>((i >> 5) * 255 / 7),
                                    static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                                    static_cast<GifByteType>((i & 3) * 255 / 3)});
    }
    std::mt19937 random(nSeed);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    // Samples are kept as floats, since noise and diffused error can take them below 0 or above
    // 255 and that excess must still reach the neighbours.
    std::vector<float> aRGB(std::size_t(nWidth) * nHeight * 3);
    // Shifts the light from file to file: seeds 1000, 1001 and 1002 give phases 6, 0 and 1.
    const float fPhase = static_cast<float>(nSeed % 7);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const float fx = float(x) / float(nWidth), fy = float(y) / float(nHeight);
            const float fLight = 0.6f + 0.4f * std::sin(3.0f * fx + fPhase) * std::cos(2.0f * fy);
            const float fBlob = std::exp(-((fx - 0.6f) * (fx - 0.6f) + (fy - 0.4f) * (fy - 0.4f)) * 12.0f);
            float* p = &aRGB[(std::size_t(y) * nWidth + x) * 3];
            p[0] = 255.0f * fLight * (0.5f + 0.5f * fBlob) + noise(random);
            p[1] = 200.0f * fLight * (0.4f + 0.3f * fy) + 60.0f * fBlob + noise(random);
            p[2] = 180.0f * (1.0f - fy) * fLight + 40.0f * std::sin(20.0f * fx * fy) + noise(random);
        }
    }
    picture.aIndices.resize(std::size_t(nWidth) * nHeight);
    // Adds a weighted part of a pixel's error to a neighbour and drops what would fall outside the
    // picture. There is no test for a negative y because the callers pass the current row or the
    // one below.
    auto spread = [&](int x, int y, const float* pError, float fWeight) {
        if (x < 0 || x >= nWidth || y >= nHeight) {
            return;
        }
        float* p = &aRGB[(std::size_t(y) * nWidth + x) * 3];
        for (int c = 0; c < 3; ++c) {
            p[c] += pError[c] * fWeight;
        }
    };
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            float* p = &aRGB[(std::size_t(y) * nWidth + x) * 3];
            // Rounds to the nearest palette level; the clamp keeps out-of-range samples inside
            // their bit field. A red of 200 gives 200 * 7 / 255 = 5.49, so level 5, which the
            // palette shows as 182.
            const int r = std::clamp(int(std::lround(p[0] * 7 / 255)), 0, 7);
            const int g = std::clamp(int(std::lround(p[1] * 7 / 255)), 0, 7);
            const int b = std::clamp(int(std::lround(p[2] * 3 / 255)), 0, 3);
            const int nIndex = r << 5 | g << 2 | b;
            picture.aIndices[std::size_t(y) * nWidth + x] = static_cast<GifByteType>(nIndex);
            const GifColorType& chosen = picture.aColours[std::size_t(nIndex)];
            // The error is measured from the unclamped sample to the palette colour. With red 200
            // shown as 182 it is 18, and the pixel to the right receives 18 * 7 / 16 = 7.875.
            const float aError[3] = {p[0] - float(chosen.Red), p[1] - float(chosen.Green),
                                     p[2] - float(chosen.Blue)};
            // The four weights add up to 16/16, so away from the edges the whole error is passed
            // on. Each goes to a pixel that the left-to-right, top-to-bottom scan has yet to
            // reach; an earlier pixel would have its index fixed already.
            spread(x + 1, y, aError, 7.0f / 16);
            spread(x - 1, y + 1, aError, 3.0f / 16);
            spread(x, y + 1, aError, 5.0f / 16);
            spread(x + 1, y + 1, aError, 1.0f / 16);
        }
    }
    return picture;
}

// Flat areas in a few colours: a diagram or a cartoon (nColours 16) or an icon.
SPicture MakeDrawing(int nWidth, int nHeight, int nColours, unsigned nSeed) {
    // The picture starts filled with index 0, which serves as the background; shapes take indices
    // from 1 up. nColours must be at least 2, because the shape colour is a remainder by nColours
    // - 1.
    SPicture picture{nWidth, nHeight, std::vector<GifByteType>(std::size_t(nWidth) * nHeight, 0), {}};
    std::mt19937 random(nSeed);
    for (int i = 0; i < nColours; ++i) {
        // The casts keep the low eight bits of each draw. A braced list is evaluated left to
        // right, so red, green and blue take the random numbers in a fixed order.
        picture.aColours.push_back({static_cast<GifByteType>(random()), static_cast<GifByteType>(random()),
                                    static_cast<GifByteType>(random())});
    }
    const int nShapes = nWidth < 100 ? 6 : 60;
    for (int s = 0; s < nShapes; ++s) {
        const int x0 = int(random() % unsigned(nWidth)), y0 = int(random() % unsigned(nHeight));
        // The radius runs from 2 to 6 for a width of 32 (32 / 6 = 5 choices) and from 2 to 171 for
        // 1024. The max keeps the divisor from reaching 0 on very narrow pictures.
        const int nRadius = 2 + int(random() % unsigned(std::max(3, nWidth / 6)));
        const auto nColour = static_cast<GifByteType>(1 + random() % unsigned(nColours - 1));
        const bool bDisc = (s & 1) != 0;
        // The bounding square is cut to the picture, as centres may lie close to an edge. Odd
        // shapes are then trimmed to discs and even ones stay squares; later shapes paint over
        // earlier ones.
        for (int y = std::max(0, y0 - nRadius); y < std::min(nHeight, y0 + nRadius); ++y) {
            for (int x = std::max(0, x0 - nRadius); x < std::min(nWidth, x0 + nRadius); ++x) {
                if (!bDisc || (x - x0) * (x - x0) + (y - y0) * (y - y0) < nRadius * nRadius) {
                    picture.aIndices[std::size_t(y) * nWidth + x] = nColour;
                }
            }
        }
    }
    return picture;
}

void WriteGif(const std::string& strPath, const SPicture& picture, bool bInterlaced) {
    int nError = 0;
    GifFileType* pGif = EGifOpenFileName(strPath.c_str(), false, &nError);
    int nBits = 1;
    // A GIF colour table has a power of two entries, so the size is rounded up: 16 colours give 4
    // bits, 256 give 8.
    while ((1 << nBits) < int(picture.aColours.size())) {
        ++nBits;
    }
    ColorMapObject* pMap = GifMakeMapObject(1 << nBits, nullptr);
    for (std::size_t i = 0; i < picture.aColours.size(); ++i) {
        pMap->Colors[i] = picture.aColours[i];
    }
    // The && chain stops at the first failure, so nothing is written through a null pGif. The
    // image has no table of its own (the last nullptr) and uses the screen's.
    bool bOk = pGif != nullptr &&
               EGifPutScreenDesc(pGif, picture.nWidth, picture.nHeight, nBits, 0, pMap) == GIF_OK &&
               EGifPutImageDesc(pGif, 0, 0, picture.nWidth, picture.nHeight, bInterlaced, nullptr) == GIF_OK;
    std::vector<int> aRows;
    if (bInterlaced) {
        // The encoder writes lines in the order it receives them, so an interlaced file needs its
        // rows sorted into the four GIF passes here. For 768 rows these hold 96, 96, 192 and 384
        // rows, which cover each row once.
        for (auto [nStart, nStep] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = nStart; y < picture.nHeight; y += nStep) {
                aRows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < picture.nHeight; ++y) {
            aRows.push_back(y);
        }
    }
    for (int y : aRows) {
        // The line is copied because EGifPutLine takes a pointer to writable pixels, while the
        // picture is const.
        std::vector<GifByteType> aLine(picture.aIndices.begin() + std::ptrdiff_t(y) * picture.nWidth,
                                       picture.aIndices.begin() + std::ptrdiff_t(y + 1) * picture.nWidth);
        bOk = bOk && EGifPutLine(pGif, aLine.data(), picture.nWidth) == GIF_OK;
    }
    GifFreeMapObject(pMap);
    // The close comes before the test of bOk so that an opened file is closed even after a failed
    // write. Any failure ends the program, so the benchmarks do not start on an incomplete set.
    if (pGif == nullptr || EGifCloseFile(pGif, &nError) != GIF_OK || !bOk) {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        std::exit(1);
    }
}

// Paths of the generated files by set name. MakeFiles fills it, and the check and the benchmarks
// read it, so it has to run first; operator[] with an unknown name would yield an empty list and a
// benchmark that decodes nothing.
std::map<std::string, std::vector<std::string>> g_files;

void MakeFiles() {
    const std::filesystem::path dir = std::filesystem::path(KELVANE_BENCH_DATA) / "gif";
    std::filesystem::create_directories(dir);
    for (const SSet& set : kSets) {
        for (int i = 0; i < set.nFiles; ++i) {
            // Seeds restart at 1000 for each set, so "photo" and "interlaced" hold the same
            // pictures and differ only in the order of their rows.
            const unsigned nSeed = 1000u + unsigned(i);
            const std::string strPath =
                (dir / (std::string(set.szName) + std::to_string(i) + ".gif")).string();
            switch (set.content) {
            case EContent::Photo:
                WriteGif(strPath, MakePhoto(set.nWidth, set.nHeight, nSeed), set.bInterlaced);
                break;
            case EContent::Drawing:
            case EContent::Icon:
                WriteGif(strPath, MakeDrawing(set.nWidth, set.nHeight, 16, nSeed), set.bInterlaced);
                break;
            }
            g_files[set.szName].push_back(strPath);
        }
    }
}

// giflib, first image, to R, G, B.
unsigned char* GiflibDecode(const char* pPath, int& nWidth, int& nHeight) {
    // Returns null, leaving the sizes untouched, if the file cannot be opened or no image is
    // reached. Otherwise the caller owns the buffer and must release it with delete[], which the
    // callers do through unique_ptr<unsigned char[]>.
    int nError = 0;
    GifFileType* pGif = DGifOpenFileName(pPath, &nError);
    if (pGif == nullptr) {
        return nullptr;
    }
    unsigned char* pOut = nullptr;
    GifRecordType record;
    while (DGifGetRecordType(pGif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            int nCode = 0;
            GifByteType* pExtension = nullptr;
            if (DGifGetExtension(pGif, &nCode, &pExtension) != GIF_OK) {
                break;
            }
            // The contents of extensions are ignored, but their blocks must be read through to
            // bring the file to the next record; giflib sets the pointer to null after the last
            // block.
            while (pExtension != nullptr && DGifGetExtensionNext(pGif, &pExtension) == GIF_OK) {
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(pGif) != GIF_OK) {
            break;
        }
        const GifImageDesc& desc = pGif->Image;
        // A table belonging to the image takes precedence over the one for the whole screen.
        const ColorMapObject* pMap = desc.ColorMap != nullptr ? desc.ColorMap : pGif->SColorMap;
        nWidth = desc.Width;
        nHeight = desc.Height;
        pOut = new unsigned char[std::size_t(nWidth) * nHeight * 3];
        std::vector<GifPixelType> aLine(static_cast<std::size_t>(nWidth));
        // First row and row step of each interlace pass, matching the order used in WriteGif; a
        // plain image is a single pass from row 0 in steps of 1.
        const int aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
        const int nPasses = desc.Interlace ? 4 : 1;
        for (int nPass = 0; nPass < nPasses; ++nPass) {
            const int nFirst = desc.Interlace ? aStart[nPass] : 0, nStep = desc.Interlace ? aStep[nPass] : 1;
            for (int y = nFirst; y < nHeight; y += nStep) {
                DGifGetLine(pGif, aLine.data(), nWidth);
                unsigned char* pRow = pOut + std::size_t(y) * nWidth * 3;
                for (int x = 0; x < nWidth; ++x) {
                    const GifColorType& colour = pMap->Colors[aLine[std::size_t(x)]];
                    unsigned char* pPixel = pRow + std::size_t(x) * 3;
                    pPixel[0] = colour.Red;
                    pPixel[1] = colour.Green;
                    pPixel[2] = colour.Blue;
                }
            }
        }
        // Later images in the file are not looked at, as the comparison is about the first one.
        break;
    }
    DGifCloseFile(pGif, &nError);
    return pOut;
}

// Decodes each file once with all three decoders before anything is timed and ends the program on
// a difference, since speeds are comparable only for equal output.
void CheckSameOutput() {
    for (const auto& [strSet, aFiles] : g_files) {
        for (const std::string& strPath : aFiles) {
            CGIFDecoder decoder;
            std::uint32_t nWidth = 0, nHeight = 0;
            const std::unique_ptr<unsigned char[]> pOurs = decoder.GIFRead(strPath, nWidth, nHeight);
            int nPeerWidth = 0, nPeerHeight = 0;
            const std::unique_ptr<unsigned char[]> pPeer(
                GiflibDecode(strPath.c_str(), nPeerWidth, nPeerHeight));
            int nStbWidth = 0, nStbHeight = 0, nChannels = 0;
            unsigned char* pStb = stbi_load(strPath.c_str(), &nStbWidth, &nStbHeight, &nChannels, 3);
            const std::size_t nBytes = std::size_t(nWidth) * nHeight * 3;
            // The tests for null and for differing sizes stand before memcmp, so the pixels are
            // compared only once those have passed.
            if (!pOurs || !pPeer || pStb == nullptr || int(nWidth) != nPeerWidth ||
                int(nHeight) != nPeerHeight || nStbWidth != nPeerWidth ||
                std::memcmp(pOurs.get(), pPeer.get(), nBytes) != 0 ||
                std::memcmp(pStb, pPeer.get(), nBytes) != 0) {
                std::fprintf(stderr, "decoders disagree on %s\n", strPath.c_str());
                std::exit(1);
            }
            stbi_image_free(pStb);
        }
    }
}

// One iteration decodes the whole set from disk with a new decoder for each file. Opening,
// reading, allocating and freeing are thus part of the time, as they are for the two peers.
void BM_Kelvane(benchmark::State& state, const char* szSet) {
    std::int64_t nPixels = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string& strPath : g_files[szSet]) {
            CGIFDecoder decoder;
            std::uint32_t nWidth = 0, nHeight = 0;
            std::unique_ptr<unsigned char[]> pOut = decoder.GIFRead(strPath, nWidth, nHeight);
            benchmark::DoNotOptimize(pOut.get());
            nPixels += std::int64_t(nWidth) * nHeight;
        }
    }
    // kIsRate divides the total over all iterations by the run's time, which turns megapixels into
    // megapixels a second.
    state.counters["MP/s"] = benchmark::Counter(double(nPixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Giflib(benchmark::State& state, const char* szSet) {
    std::int64_t nPixels = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string& strPath : g_files[szSet]) {
            int nWidth = 0, nHeight = 0;
            // The unique_ptr frees the pixels inside the timed loop, so this peer also pays for
            // its release.
            std::unique_ptr<unsigned char[]> pOut(GiflibDecode(strPath.c_str(), nWidth, nHeight));
            benchmark::DoNotOptimize(pOut.get());
            nPixels += std::int64_t(nWidth) * nHeight;
        }
    }
    state.counters["MP/s"] = benchmark::Counter(double(nPixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Stb(benchmark::State& state, const char* szSet) {
    std::int64_t nPixels = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string& strPath : g_files[szSet]) {
            int nWidth = 0, nHeight = 0, nChannels = 0;
            // The final 3 asks stb_image for R, G, B whatever the file holds, the same layout the
            // other two produce.
            unsigned char* pOut = stbi_load(strPath.c_str(), &nWidth, &nHeight, &nChannels, 3);
            benchmark::DoNotOptimize(pOut);
            nPixels += std::int64_t(nWidth) * nHeight;
            stbi_image_free(pOut);
        }
    }
    state.counters["MP/s"] = benchmark::Counter(double(nPixels) / 1e6, benchmark::Counter::kIsRate);
}

// Keeps each benchmark's time for the ratios printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class still prints the usual table; this override only collects figures on the
        // side.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The median of the repetitions: other work on the machine only ever adds time.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // The key is the registered name, such as "Kelvane/photo", which PrintRatios
                // rebuilds from prefix and set name. The time is in the benchmark's own unit, set
                // to microseconds in main.
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatios() const {
        for (const SSet& set : kSets) {
            const auto ours = m_times.find(std::string("Kelvane/") + set.szName);
            const auto giflib = m_times.find(std::string("Giflib/") + set.szName);
            const auto stb = m_times.find(std::string("Stb/") + set.szName);
            // A set lacking any of its three medians is left out, for instance when a command-line
            // filter skipped a decoder. The test for a positive time protects the divisions below.
            if (ours == m_times.end() || giflib == m_times.end() || stb == m_times.end() ||
                ours->second <= 0) {
                continue;
            }
            // Megapixels of one iteration, that is, of the whole set: 1024 * 768 * 3 / 1e6 = 2.36
            // for "photo". A median of 10000 microseconds would then print as 235.9 MP/s.
            const double fMegapixels = double(set.nWidth) * set.nHeight * set.nFiles / 1e6;
            // Times are in microseconds.
            std::printf("%-10s %4dx%-4d: decoder %7.1f MP/s, giflib %7.1f MP/s, stb_image %7.1f MP/s; "
                        "%.2f x giflib, %.2f x stb_image\n",
                        set.szName, set.nWidth, set.nHeight, fMegapixels / ours->second * 1e6,
                        fMegapixels / giflib->second * 1e6, fMegapixels / stb->second * 1e6,
                        giflib->second / ours->second, stb->second / ours->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

// The order matters: the files must exist before the check and the benchmarks read them, and the
// ratios can be printed only after the reporter has seen the runs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeFiles();
    CheckSameOutput();
    // The decoders alternate set by set, so that drifts of the machine hit all alike.
    for (const SSet& set : kSets) {
        using BenchFunction = void (*)(benchmark::State&, const char*);
        // The prefixes must match the names looked up in PrintRatios, or the set is silently
        // missing from the ratios.
        const std::pair<const char*, BenchFunction> aDecoders[] = {
            {"Kelvane/", BM_Kelvane}, {"Giflib/", BM_Giflib}, {"Stb/", BM_Stb}};
        for (auto [szPrefix, pFunction] : aDecoders) {
            // Several repetitions are needed for the library to compute the median that the
            // reporter stores; without them no ratio would be printed. Showing aggregates only
            // keeps the single runs out of the table.
            benchmark::RegisterBenchmark((std::string(szPrefix) + set.szName).c_str(), pFunction, set.szName)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
