// Feeds arbitrary bytes to the JPEG layer from memory, through the same decode as a downloaded file.

#include <cstddef>
#include <cstdint>

#include "JpegLayer.h"

namespace {

// Pictures the fuzzer may claim are kept to a megapixel, so that no input spends its time
// allocating and clearing.
constexpr std::uint64_t kFuzzMaxPixels = 1048576;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    SJpegHandle* hJpeg = JpegOpenMemory(pData, nSize);
    JpegSetMaxPixels(hJpeg, kFuzzMaxPixels);
    std::uint32_t nWidth = 0, nHeight = 0;
    unsigned char* pBuffer = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    if (pBuffer != nullptr && nWidth != 0 && nHeight != 0) {
        // Touch the last byte: the buffer must cover every row.
        volatile unsigned char last = pBuffer[std::size_t{nWidth} * nHeight * 3 - 1];
        (void)last;
    }
    JpegFreeBuffer(pBuffer);
    return 0;
}
