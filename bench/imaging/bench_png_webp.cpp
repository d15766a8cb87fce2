// PNG and WebP decoder throughput against the bare library call on the same files, in the same run:
// spng_decode_image for PNG, WebPDecodeRGB (WebPDecodeRGBA with alpha) for WebP. Files are encoded
// in memory first, so only decoding is timed; with alpha, our decoders also lay the pixels over
// the background, which the bare call leaves undone.

#include "PngDecoder.h"
#include "WebpDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spng.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace {

enum class EKind { PNG, WEBP_LOSSY, WEBP_LOSSLESS };

// A set's name keys the result maps and g_files and forms the benchmark's name, so it must be
// unique: two rows sharing a name would pool their files and timings.
struct SSet {
    const char* szName;
    EKind nKind;
    int nWidth, nHeight;
    bool bAlpha;
    int nFiles;
};

// The table needs static storage, because main hands each benchmark a pointer to its row and the
// row is read only later, when the benchmarks run.
constexpr SSet kSets[] = {
    {"png_medium", EKind::PNG, 400, 300, false, 8},
    {"png_large", EKind::PNG, 1920, 1080, false, 2},
    {"png_alpha", EKind::PNG, 400, 300, true, 8},
    {"webp_lossy_medium", EKind::WEBP_LOSSY, 400, 300, false, 8},
    {"webp_lossy_large", EKind::WEBP_LOSSY, 1920, 1080, false, 2},
    {"webp_lossless", EKind::WEBP_LOSSLESS, 400, 300, false, 8},
    {"webp_alpha", EKind::WEBP_LOSSY, 400, 300, true, 8},
};

// Photo-like content: smooth shapes with a little noise, different for every file.
std::vector<std::uint8_t> Pixels(const SSet& set, unsigned nSeed) {
    const int nChannels = set.bAlpha ? 4 : 3;
    // The cast comes first so that the whole product is computed in std::size_t; 1920 x 1080 with
    // 3 channels gives 6,220,800 bytes.
    std::vector<std::uint8_t> pixels(std::size_t(set.nWidth) * set.nHeight * nChannels);
    // The same seed gives the same pixels, so every run decodes the same pictures. Unsigned
    // arithmetic wraps here and in the generator step below, which is well defined.
    unsigned nState = nSeed * 2654435761u + 1;
    for (int y = 0; y < set.nHeight; ++y) {
        for (int x = 0; x < set.nWidth; ++x) {
            nState = nState * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after a
            // short period. The remainder 0 to 8 becomes noise from -4 to 4, shared by all
            // channels of the pixel.
            const int noise = static_cast<int>((nState >> 16) % 9) - 4;
            std::uint8_t* pPixel = &pixels[(std::size_t(y) * set.nWidth + x) * nChannels];
            for (int c = 0; c < nChannels; ++c) {
                // A gradient plus diagonal bands of 24-pixel cells. With 400x300, seed 1, x = 200,
                // y = 100 and c = 0, the gradient is 1100 * 255 / 700 / 4 = 100 and the band is (8
                // + 4 + 0 + 1) % 3 * 40 = 40, so v is 140 plus noise. With alpha, channel 3
                // follows the same formula, so opacity varies over the picture.
                const int v = (x * (3 + c) + y * (5 - c)) * 255 / (set.nWidth + set.nHeight) / 4 +
                              ((x / 24 + y / 24 + c + static_cast<int>(nSeed)) % 3) * 40 + noise;
                // The clamp is needed at both ends: noise can take a dark corner below 0, and near
                // the far corner the gradient alone can pass 255.
                pPixel[c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return pixels;
}

// An empty result means that encoding failed. PeerDecode then returns null for that file, and
// CheckSameOutput ends the run before anything is timed.
std::vector<std::uint8_t> EncodePng(const SSet& set, const std::vector<std::uint8_t>& pixels) {
    spng_ctx* pCtx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(pCtx, SPNG_ENCODE_TO_BUFFER, 1);
    // The zeroed fields that are not set below select the standard compression and filter methods
    // and no interlacing.
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(set.nWidth);
    ihdr.height = static_cast<std::uint32_t>(set.nHeight);
    ihdr.bit_depth = 8;
    ihdr.color_type = set.bAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(pCtx, &ihdr);
    std::vector<std::uint8_t> out;
    // SPNG_FMT_PNG means the pixels are already laid out as the header says, so the buffer must
    // hold exactly width * height * channels bytes. Finalizing also writes the closing chunk,
    // without which the file would be incomplete.
    if (spng_encode_image(pCtx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t nSize = 0;
        int nError = 0;
        // The finished buffer passes to the caller, so it is copied into the vector and then freed
        // here; freeing the context would not release it.
        auto* pPng = static_cast<std::uint8_t*>(spng_get_png_buffer(pCtx, &nSize, &nError));
        out.assign(pPng, pPng + nSize);
        std::free(pPng);
    }
    spng_ctx_free(pCtx);
    return out;
}

std::vector<std::uint8_t> EncodeWebp(const SSet& set, const std::vector<std::uint8_t>& pixels) {
    std::uint8_t* pOut = nullptr;
    const int nStride = set.nWidth * (set.bAlpha ? 4 : 3);
    const bool bLossless = set.nKind == EKind::WEBP_LOSSLESS;
    // The lossy calls take a quality factor, 80 for all sets, while the lossless ones have none.
    // On failure they return 0, and the vector built below is empty.
    const std::size_t nSize =
        set.bAlpha
            ? (bLossless ? WebPEncodeLosslessRGBA(pixels.data(), set.nWidth, set.nHeight, nStride, &pOut)
                         : WebPEncodeRGBA(pixels.data(), set.nWidth, set.nHeight, nStride, 80, &pOut))
            : (bLossless ? WebPEncodeLosslessRGB(pixels.data(), set.nWidth, set.nHeight, nStride, &pOut)
                         : WebPEncodeRGB(pixels.data(), set.nWidth, set.nHeight, nStride, 80, &pOut));
    std::vector<std::uint8_t> out(pOut, pOut + nSize);
    WebPFree(pOut);
    return out;
}

// Filled once by MakeFiles and only read afterwards, so the check and the benchmarks see the same
// bytes.
std::map<std::string, std::vector<std::vector<std::uint8_t>>> g_files;
// Each call of BM_DecoderVsLibrary appends one value per map under the set's name; main takes the
// medians.
std::map<std::string, std::vector<double>> g_speed, g_oursUs, g_peerUs;

void MakeFiles() {
    for (const SSet& set : kSets) {
        for (int i = 0; i < set.nFiles; ++i) {
            // Seeds restart at 1 for each set, so sets of equal size and channel count, such as
            // png_medium and webp_lossless, hold the same pictures in different formats.
            const std::vector<std::uint8_t> pixels = Pixels(set, static_cast<unsigned>(i + 1));
            g_files[set.szName].push_back(set.nKind == EKind::PNG ? EncodePng(set, pixels)
                                                                  : EncodeWebp(set, pixels));
        }
    }
}

// The bare library decode; the caller frees the result with std::free (WebPFree is free too).
std::uint8_t* PeerDecode(const SSet& set, const std::vector<std::uint8_t>& file) {
    // Lossy and lossless WebP share one call, since the decoder tells them apart from the file
    // itself.
    if (set.nKind != EKind::PNG) {
        int nWidth = 0, nHeight = 0;
        return set.bAlpha ? WebPDecodeRGBA(file.data(), file.size(), &nWidth, &nHeight)
                          : WebPDecodeRGB(file.data(), file.size(), &nWidth, &nHeight);
    }
    spng_ctx* pCtx = spng_ctx_new(0);
    spng_set_png_buffer(pCtx, file.data(), file.size());
    const int nFormat = set.bAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    std::size_t nSize = 0;
    std::uint8_t* pOut = nullptr;
    // The size comes from the image header and the output format: 400 x 300 in RGB8 needs 360,000
    // bytes. If the header can't be read, the result stays null.
    if (spng_decoded_image_size(pCtx, nFormat, &nSize) == 0) {
        pOut = static_cast<std::uint8_t*>(std::malloc(nSize));
        if (spng_decode_image(pCtx, pOut, nSize, nFormat, 0) != 0) {
            std::free(pOut);
            pOut = nullptr;
        }
    }
    spng_ctx_free(pCtx);
    return pOut;
}

// A new decoder is made for every file, so its setup counts in our time just as creating the spng
// context counts in the library's.
std::unique_ptr<unsigned char[]> OurDecode(const SSet& set, const std::vector<std::uint8_t>& file) {
    std::uint32_t nWidth = 0, nHeight = 0;
    if (set.nKind == EKind::PNG) {
        CPngDecoder decoder;
        return decoder.PngReadMemory(file, nWidth, nHeight);
    }
    CWebpDecoder decoder;
    return decoder.WebpReadMemory(file, nWidth, nHeight);
}

// Opaque pictures must come out the same from both, or the comparison means nothing.
void CheckSameOutput() {
    for (const SSet& set : kSets) {
        for (const std::vector<std::uint8_t>& file : g_files[set.szName]) {
            const auto pOurs = OurDecode(set, file);
            std::uint8_t* pPeer = PeerDecode(set, file);
            // With alpha only success is compared, because our pixels are already blended with the
            // background. Opaque output is compared as packed rows of 3 bytes per pixel.
            const bool bSame = pOurs != nullptr && pPeer != nullptr &&
                               (set.bAlpha || std::memcmp(pOurs.get(), pPeer,
                                                          std::size_t(set.nWidth) * set.nHeight * 3) == 0);
            std::free(pPeer);
            if (!bSame) {
                std::fprintf(stderr, "outputs differ on %s\n", set.szName);
                std::exit(1);
            }
        }
    }
}

// Ours and the bare call take turns on the same files within each iteration, first one then the
// other, so that whatever else the machine does weighs on both alike.
void BM_DecoderVsLibrary(benchmark::State& state, const SSet* pSet) {
    // Looked up once, outside the timed loops, so that no map search is counted.
    const auto& files = g_files[pSet->szName];
    double fOurs = 0, fPeer = 0;
    bool bOursFirst = true;
    const auto timeOurs = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& file : files)
            benchmark::DoNotOptimize(OurDecode(*pSet, file));
        fOurs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    const auto timePeer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& file : files) {
            std::uint8_t* pOut = PeerDecode(*pSet, file);
            // Keeps the compiler from dropping a decode whose result is never read. The release of
            // the pixels is timed on both sides.
            benchmark::DoNotOptimize(pOut);
            std::free(pOut);
        }
        fPeer += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    // The framework's own time covers both decoders together, so the separate figures come from
    // the two sums kept by the lambdas.
    for ([[maybe_unused]] auto _ : state) {
        if (bOursFirst) {
            timeOurs();
            timePeer();
        } else {
            timePeer();
            timeOurs();
        }
        bOursFirst = !bOursFirst;
    }
    // The sums cover every file in every iteration. For example, 1000 iterations over 8 files are
    // 8000 decodes, and 4e9 ns in total gives 500 us per file.
    const double fFiles = static_cast<double>(state.iterations()) * static_cast<double>(files.size());
    state.counters["ours_us"] = fOurs / fFiles / 1e3;
    state.counters["library_us"] = fPeer / fFiles / 1e3;
    // Above 1 our decoder is faster: 600 us for the library against 500 us for ours gives 1.2. The
    // number of files cancels out.
    state.counters["speed"] = fPeer / fOurs;
    g_speed[pSet->szName].push_back(fPeer / fOurs);
    g_oursUs[pSet->szName].push_back(fOurs / fFiles / 1e3);
    g_peerUs[pSet->szName].push_back(fPeer / fFiles / 1e3);
}

// Takes a copy, so sorting leaves the caller's order alone. Five values give the third smallest;
// an even count gives the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Files must exist before the check, and the check must pass before any benchmark runs.
    MakeFiles();
    CheckSameOutput();
    for (const SSet& set : kSets) {
        benchmark::RegisterBenchmark((std::string("DecoderVsLibrary/") + set.szName).c_str(),
                                     BM_DecoderVsLibrary, &set)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedian of the repetitions, per file (speed = bare library time / our decoder's time):\n");
    for (const SSet& set : kSets) {
        // A set left out by a command line filter has no values and gets no line.
        if (g_speed[set.szName].empty())
            continue;
        // The three medians are taken separately, so the printed speed need not equal the quotient
        // of the two printed times.
        std::printf("%-18s %4dx%-4d: ours %8.1f us, library %8.1f us, speed %.2f x\n", set.szName, set.nWidth,
                    set.nHeight, Median(g_oursUs[set.szName]), Median(g_peerUs[set.szName]),
                    Median(g_speed[set.szName]));
    }
    benchmark::Shutdown();
    return 0;
}
