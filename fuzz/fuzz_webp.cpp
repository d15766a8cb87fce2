// Feeds arbitrary bytes to the WebP decoder from memory, through the same decode as a downloaded file.

#include <cstddef>
#include <cstdint>
#include <span>

#include "WebpDecoder.h"

namespace {

// Pictures the fuzzer may claim are kept to a megapixel, so that no input spends its time
// allocating and clearing.
constexpr std::uint64_t kFuzzMaxPixels = 1048576;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CWebpDecoder decoder(kFuzzMaxPixels);
    // A background that is not white, so that compositing is exercised with every channel.
    decoder.SetBackground(SRgbColour{17, 128, 240});
    std::uint32_t nWidth = 0, nHeight = 0;
    const auto pBuffer = decoder.WebpReadMemory(std::span<const std::uint8_t>(pData, nSize), nWidth, nHeight);
    if (pBuffer != nullptr) {
        // Touch the last byte: the buffer must cover every row.
        volatile unsigned char last = pBuffer[std::size_t{nWidth} * nHeight * 3 - 1];
        (void)last;
    }
    return 0;
}
