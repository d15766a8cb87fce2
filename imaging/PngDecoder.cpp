/*
 * Decodes a PNG to packed RGB with a fresh libspng context for each call. The file path loads the
 * bytes and goes on to the memory path, which checks the header and the pixel count, chooses RGB
 * or RGBA output, decodes, and flattens RGBA over the background in the same buffer. A failure
 * sets m_strError and returns before the size outputs are written. A success does not reset
 * m_strError, so the returned pointer is what tells the outcome.
 */
#include "PngDecoder.h"

#include "PictureFileBytes.h"

#include <algorithm>
#include <new>
#include <vector>

#include <spng.h>

namespace {

// Text and other ancillary chunks may not grow past this, so a few bytes cannot claim gigabytes of
// chunk data; pixel data is bounded by the pixel limit instead.
constexpr std::size_t kMaxChunkBytes = std::size_t{16} << 20;
// The limit for the stored chunks together, four times that of a single one.
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{64} << 20;

// Lets unique_ptr free the context on every early return of PngReadMemory.
struct SSpngFree {
    void operator()(spng_ctx* pCtx) const { spng_ctx_free(pCtx); }
};

std::string SpngText(const char* szWhat, int nError) {
    return std::string(szWhat) + ": " + spng_strerror(nError);
}

} // namespace

CPngDecoder::CPngDecoder() : m_strError("No Error") {}

// The smaller value wins: a caller can tighten kMaxPicturePixels but not raise it.
CPngDecoder::CPngDecoder(std::uint64_t nMaxPixels)
    : m_strError("No Error"), m_nMaxPixels(std::min(nMaxPixels, kMaxPicturePixels)) {}

CPngDecoder::~CPngDecoder() = default;

void CPngDecoder::SetBackground(SRgbColour background) {
    m_background = background;
}

std::unique_ptr<unsigned char[]> CPngDecoder::PngRead(const std::string& strPath, std::uint32_t& nWidth,
                                                      std::uint32_t& nHeight) {
    std::vector<std::uint8_t> bytes;
    // A file on disk is read whole; none larger than a download may be.
    if (!ReadPictureFile(strPath, CPictureLoadSettings{}.nMaxDownloadBytes, bytes)) {
        m_strError = "Cannot read PNG file " + strPath;
        return nullptr;
    }
    return PngReadMemory(bytes, nWidth, nHeight);
}

std::unique_ptr<unsigned char[]> CPngDecoder::PngReadMemory(std::span<const std::uint8_t> bytes,
                                                            std::uint32_t& nWidth, std::uint32_t& nHeight) {
    const std::unique_ptr<spng_ctx, SSpngFree> pCtx(spng_ctx_new(0));
    if (!pCtx) {
        m_strError = "Out of memory in PNG decoder";
        return nullptr;
    }
    // Set before any chunk is read, so that the limits hold from the first one.
    spng_set_chunk_limits(pCtx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    if (int nError = spng_set_png_buffer(pCtx.get(), bytes.data(), bytes.size()); nError != 0) {
        m_strError = SpngText("Cannot read PNG", nError);
        return nullptr;
    }
    spng_ihdr ihdr{};
    if (int nError = spng_get_ihdr(pCtx.get(), &ihdr); nError != 0) {
        m_strError = SpngText("Bad PNG header", nError);
        return nullptr;
    }
    // Checked before libspng is asked for any pixel buffer.
    const std::uint64_t nPixels = std::uint64_t{ihdr.width} * ihdr.height;
    // The product was widened to 64 bits: in 32 bits 65536 x 65536 would wrap to 0 and pass this
    // test.
    if (nPixels > m_nMaxPixels) {
        m_strError =
            "PNG picture too large: " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height);
        return nullptr;
    }
    spng_trns trns{};
    // The other colour types carry transparency only through a tRNS chunk; spng_get_trns returns 0
    // when there is one.
    const bool bAlpha = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                        spng_get_trns(pCtx.get(), &trns) == 0;
    const int nFormat = bAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    std::size_t nSize = 0;
    if (int nError = spng_decoded_image_size(pCtx.get(), nFormat, &nSize); nError != 0) {
        m_strError = SpngText("Bad PNG header", nError);
        return nullptr;
    }
    // With nothrow a failed allocation gives null, so it is reported through m_strError like the
    // other failures.
    std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[nSize]);
    if (!pBuffer) {
        m_strError = "Out of memory in PNG decoder";
        return nullptr;
    }
    // SPNG_DECODE_TRNS carries tRNS transparency into the alpha bytes; without it those pixels
    // would come out opaque.
    if (int nError = spng_decode_image(pCtx.get(), pBuffer.get(), nSize, nFormat, SPNG_DECODE_TRNS);
        nError != 0) {
        m_strError = SpngText("Error decoding PNG", nError);
        return nullptr;
    }
    // Packs 4 bytes a pixel down to 3 in place. The buffer keeps its RGBA size: 10 x 10 pixels
    // take 400 bytes, of which the first 300 are the picture.
    if (bAlpha)
        CompositeOverBackground(pBuffer.get(), static_cast<std::size_t>(nPixels), m_background,
                                pBuffer.get());
    nWidth = ihdr.width;
    nHeight = ihdr.height;
    return pBuffer;
}
