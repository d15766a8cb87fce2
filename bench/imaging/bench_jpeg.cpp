// JPEG layer throughput against a plain libjpeg scanline decode of the same files, in the same run.
// The peer does what a straightforward libjpeg program does: its standard file source and error
// manager, one scanline at a time into a row buffer, then R, G, B into the output.

#include "BenchJpegWriter.h"
#include "JpegLayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// szName is the set's file name prefix, its key in the maps below and the tail of its benchmark
// name, so no two sets may share one.
struct SSet {
    const char* szName;
    int nWidth, nHeight;
    bool bGray;
    int nFiles;
};

constexpr SSet kSets[] = {
    {"small_colour", 64, 64, false, 32},    {"small_gray", 64, 64, true, 32},
    {"medium_colour", 400, 300, false, 8},  {"medium_gray", 400, 300, true, 8},
    {"large_colour", 1920, 1080, false, 2}, {"large_gray", 1920, 1080, true, 2},
};

// Photo-like content: smooth shapes with a little noise, different for every file.
void WriteJpeg(const std::string& strPath, const SSet& set, unsigned nSeed) {
    const int nComponents = set.bGray ? 1 : 3;
    // The multiplier is odd, so different seeds always start the generator at different states.
    // The state runs on from row to row, which makes the noise depend on the order in which the
    // rows are asked for.
    unsigned nState = nSeed * 2654435761u + 1;
    WriteBenchJpeg(strPath, set.nWidth, set.nHeight, set.bGray, [&](int y, unsigned char* pRow) {
        for (int x = 0; x < set.nWidth; ++x) {
            nState = nState * 1103515245u + 12345u;
            // The shift drops the low bits, which repeat with short periods in this kind of
            // generator; the result lies in -8..8 and is shared by all components of the pixel.
            const int noise = static_cast<int>((nState >> 16) % 17) - 8;
            // Seeds 1 to 6 move the centre 5 to 30 pixels to the right, seed 7 leaves it in the
            // middle. The cast comes before the subtraction so that it stays signed.
            const int cx = x - set.nWidth / 2 - static_cast<int>(nSeed % 7) * 5;
            const int cy = y - set.nHeight / 2;
            // The widest set stays inside int: at most (990 * 990 + 540 * 540) * 256, about 326
            // million.
            const int r2 = (cx * cx + cy * cy) * 256 / (set.nWidth * set.nWidth + 1);
            for (int c = 0; c < nComponents; ++c) {
                const int v = (x * (3 + c) + y * (5 - c)) * 255 / (set.nWidth + set.nHeight) / 4 + r2 % 160 +
                              ((x / 24 + y / 24 + c) % 3) * 20 + noise;
                // Clamped before the cast, which would otherwise wrap: 300 would turn into 44 and
                // leave a hard edge in a bright area.
                pRow[std::size_t(x) * nComponents + c] = static_cast<unsigned char>(v < 0     ? 0
                                                                                    : v > 255 ? 255
                                                                                              : v);
            }
        }
    });
}

// Filled by MakeFiles, then read by CheckSameOutput and by the benchmarks, with SSet::szName as
// the key.
std::map<std::string, std::vector<std::string>> g_files;
// Each repetition's figures, per set.
std::map<std::string, std::vector<double>> g_speed, g_layerUs, g_peerUs;

void MakeFiles() {
    const std::filesystem::path dir = std::filesystem::path(KELVANE_BENCH_DATA) / "jpeg";
    std::filesystem::create_directories(dir);
    for (const SSet& set : kSets) {
        for (int i = 0; i < set.nFiles; ++i) {
            const std::string strPath =
                (dir / (std::string(set.szName) + "_" + std::to_string(i) + ".jpg")).string();
            // The seed is the file's index plus one, so a run writes the same pictures as the run
            // before it.
            WriteJpeg(strPath, set, static_cast<unsigned>(i + 1));
            g_files[set.szName].push_back(strPath);
        }
    }
}

// pub has to stay the first member: libjpeg knows only a pointer to it, and PeerErrorExit casts
// that pointer back to the whole struct.
struct SPeerError {
    jpeg_error_mgr pub;
    std::jmp_buf jumpBack;
};

// Replaces libjpeg's standard handler, which would end the program. libjpeg does not expect this
// function to return, so it jumps to the setjmp in PeerDecode, whose frame is still active during
// any libjpeg call made there.
[[noreturn]] void PeerErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<SPeerError*>(cinfo->err)->jumpBack, 1);
}

// The plain decode: nullptr on an error. The caller frees the buffer with std::free.
unsigned char* PeerDecode(const char* szPath, std::uint32_t& nWidth, std::uint32_t& nHeight) {
    std::FILE* pFile = std::fopen(szPath, "rb");
    if (pFile == nullptr) {
        return nullptr;
    }
    jpeg_decompress_struct cinfo;
    SPeerError err;
    cinfo.err = jpeg_std_error(&err.pub);
    // Has to follow jpeg_std_error, which fills in every handler and would overwrite this one.
    err.pub.error_exit = PeerErrorExit;
    // Assigned between setjmp and a possible longjmp; without volatile its value in the error
    // branch would be indeterminate.
    unsigned char* volatile pOut = nullptr;
    // Set before the first libjpeg call that can fail. An error at any later point arrives here,
    // with pOut still null or already allocated; std::free accepts both.
    if (setjmp(err.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(pFile);
        std::free(pOut);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, pFile);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    nWidth = cinfo.output_width;
    nHeight = cinfo.output_height;
    const int nComponents = cinfo.output_components;
    const std::size_t nStride = std::size_t(nWidth) * 3;
    pOut = static_cast<unsigned char*>(std::calloc(nStride * nHeight, 1));
    // The row belongs to the image pool, so libjpeg releases it when it finishes or destroys the
    // decompressor, on the error path too.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                nWidth * nComponents, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Worked out before the read, because jpeg_read_scanlines advances output_scanline.
        unsigned char* pDest = pOut + cinfo.output_scanline * nStride;
        jpeg_read_scanlines(&cinfo, row, 1);
        if (nComponents == 3) {
            std::memcpy(pDest, row[0], nStride);
        } else {
            // A gray sample is repeated three times, 200 becoming 200, 200, 200, so the output has
            // three bytes per pixel for either kind of file.
            for (std::uint32_t x = 0; x < nWidth; ++x) {
                unsigned char* pPixel = pDest + std::size_t{x} * 3;
                pPixel[0] = pPixel[1] = pPixel[2] = row[0][x];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(pFile);
    return pOut;
}

// Has the signature of PeerDecode so that both fit DecodeFn, but its buffer goes back through
// JpegFreeBuffer. The buffer is used after the handle is closed.
unsigned char* LayerDecode(const char* szPath, std::uint32_t& nWidth, std::uint32_t& nHeight) {
    SJpegHandle* hJpeg = JpegOpenFile(szPath);
    unsigned char* pOut = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    return pOut;
}

// Both decoders must give the same bytes, or the comparison means nothing.
void CheckSameOutput() {
    for (const auto& [strSet, files] : g_files) {
        for (const std::string& strPath : files) {
            std::uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            unsigned char* pLayer = LayerDecode(strPath.c_str(), w1, h1);
            unsigned char* pPeer = PeerDecode(strPath.c_str(), w2, h2);
            // The order matters: memcmp takes its length from the layer's size and may run only
            // once both buffers exist and the sizes agree.
            if (pLayer == nullptr || pPeer == nullptr || w1 != w2 || h1 != h2 ||
                std::memcmp(pLayer, pPeer, std::size_t(w1) * h1 * 3) != 0) {
                std::fprintf(stderr, "outputs differ on %s\n", strPath.c_str());
                std::exit(1);
            }
            JpegFreeBuffer(pLayer);
            std::free(pPeer);
        }
    }
}

using DecodeFn = unsigned char* (*)(const char*, std::uint32_t&, std::uint32_t&);

// Decodes every file of the set once; the time it took in nanoseconds.
double DecodeSet(const std::vector<std::string>& files, DecodeFn decode, void (*release)(unsigned char*)) {
    // Opening, decoding and releasing all fall inside the measured time, for either decoder.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& strPath : files) {
        std::uint32_t nWidth = 0, nHeight = 0;
        unsigned char* pOut = decode(strPath.c_str(), nWidth, nHeight);
        benchmark::DoNotOptimize(pOut);
        release(pOut);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// std::free takes a void pointer, so its address does not fit the release parameter of DecodeSet.
void FreePeer(unsigned char* p) {
    std::free(p);
}

// Layer and plain decode take turns on the same files within each iteration, first one then the
// other, so that whatever else the machine does weighs on both alike.
void BM_LayerVsLibjpeg(benchmark::State& state, const SSet* pSet) {
    const std::vector<std::string>& files = g_files[pSet->szName];
    double fLayer = 0, fPeer = 0;
    bool bLayerFirst = true;
    for ([[maybe_unused]] auto _ : state) {
        if (bLayerFirst) {
            fLayer += DecodeSet(files, LayerDecode, JpegFreeBuffer);
            fPeer += DecodeSet(files, PeerDecode, FreePeer);
        } else {
            fPeer += DecodeSet(files, PeerDecode, FreePeer);
            fLayer += DecodeSet(files, LayerDecode, JpegFreeBuffer);
        }
        bLayerFirst = !bLayerFirst;
    }
    // Decodes per side: 100 iterations over a set of 32 files make 3200. The totals are in
    // nanoseconds, hence the division by 1e3 for microseconds.
    const double fFiles = static_cast<double>(state.iterations()) * static_cast<double>(files.size());
    state.counters["layer_us"] = fLayer / fFiles / 1e3;
    state.counters["libjpeg_us"] = fPeer / fFiles / 1e3;
    // Above 1 the layer is faster: 300 us for the peer against 200 us for the layer gives 1.5.
    state.counters["speed"] = fPeer / fLayer;
    g_speed[pSet->szName].push_back(fPeer / fLayer);
    g_layerUs[pSet->szName].push_back(fLayer / fFiles / 1e3);
    g_peerUs[pSet->szName].push_back(fPeer / fFiles / 1e3);
}

// Takes a copy, so sorting leaves the caller's figures in order. Five values give the third
// smallest; an even count gives the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeFiles();
    // Needs the list MakeFiles has just built, and ends the program on a difference before any
    // benchmark is registered.
    CheckSameOutput();
    for (const SSet& set : kSets) {
        // The benchmark keeps the pointer to the set until it runs; it points into kSets, which
        // lives as long as the program.
        benchmark::RegisterBenchmark((std::string("LayerVsLibjpeg/") + set.szName).c_str(), BM_LayerVsLibjpeg,
                                     &set)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedian of the repetitions, per file (speed = plain libjpeg time / layer time):\n");
    for (const SSet& set : kSets) {
        // A set left out by the benchmark filter has no figures and gets no line.
        if (g_speed[set.szName].empty()) {
            continue;
        }
        std::printf("%-14s %4dx%-4d: layer %8.1f us, libjpeg scanlines %8.1f us, layer speed %.2f x\n",
                    set.szName, set.nWidth, set.nHeight, Median(g_layerUs[set.szName]),
                    Median(g_peerUs[set.szName]), Median(g_speed[set.szName]));
    }
    benchmark::Shutdown();
    return 0;
}
