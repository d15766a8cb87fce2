// Feeds arbitrary bytes to the JPEG layer from memory, through the same decodes as a downloaded file:
// to R, G, B bytes, and to the 32-bit pixels of a picture's bitmap, which must agree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "JpegLayer.h"

namespace {

// Pictures the fuzzer may claim are kept to a megapixel, so that no input spends its time
// allocating and clearing.
constexpr std::uint64_t kFuzzMaxPixels = 1048576;

std::uint32_t* GiveBuffer(void* pContext, std::uint32_t nWidth, std::uint32_t nHeight) {
    auto& pixels = *static_cast<std::vector<std::uint32_t>*>(pContext);
    pixels.resize(std::size_t{nWidth} * nHeight);
    return pixels.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    SJpegHandle* hJpeg = JpegOpenMemory(pData, nSize);
    JpegSetMaxPixels(hJpeg, kFuzzMaxPixels);
    std::uint32_t nWidth = 0, nHeight = 0;
    unsigned char* pBuffer = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    const int nError = JpegGetLastError();
    JpegClose(hJpeg);

    hJpeg = JpegOpenMemory(pData, nSize);
    JpegSetMaxPixels(hJpeg, kFuzzMaxPixels);
    std::vector<std::uint32_t> pixels;
    std::uint32_t nPixelsWidth = 0, nPixelsHeight = 0;
    const bool bPixels = JpegDecodeToPixels(hJpeg, &GiveBuffer, &pixels, nPixelsWidth, nPixelsHeight);
    const int nPixelsError = JpegGetLastError();
    JpegClose(hJpeg);

    if (bPixels != (pBuffer != nullptr) || nPixelsError != nError || nPixelsWidth != nWidth ||
        nPixelsHeight != nHeight) {
        __builtin_trap();
    }
    if (pBuffer != nullptr) {
        // Every pixel, the last row's too, holds the colour of the R, G, B decode.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const unsigned char* p = pBuffer + i * 3;
            const std::uint32_t nExpected =
                0xff000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            if (pixels[i] != nExpected) {
                __builtin_trap();
            }
        }
    }
    JpegFreeBuffer(pBuffer);
    return 0;
}
