/*
 * Decodes a WebP to packed RGB. WebpReadMemory reads the header, checks the size and passes the
 * bytes to DecodeStill or, for an animation, to DecodeFirstFrame. Both return pixels already
 * flattened over the background, or null with m_strError set, so SetBackground has to be called
 * before the read. The caller's width and height are written in one place, after the chosen
 * decoder has succeeded.
 */
#include "WebpDecoder.h"

#include "PictureFileBytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace {

// Deleting the decoder also frees the canvas it hands out, so DecodeFirstFrame must take its
// pixels before this runs.
struct SAnimDecoderFree {
    void operator()(WebPAnimDecoder* pDecoder) const { WebPAnimDecoderDelete(pDecoder); }
};

const char* StatusText(VP8StatusCode nStatus) {
    switch (nStatus) {
    case VP8_STATUS_OK:
        return "no error";
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "corrupt data";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
        return "suspended";
    case VP8_STATUS_USER_ABORT:
        return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "file ends early";
    }
    return "unknown error";
}

// Returns null when memory is short, which the callers check. The bytes start uninitialised;
// decoding or compositing fills them.
std::unique_ptr<unsigned char[]> NewPixels(std::size_t nPixels, std::size_t nChannels) {
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[nPixels * nChannels]);
}

} // namespace

CWebpDecoder::CWebpDecoder() : m_strError("No Error") {}

// Clamped from above: a limit of 1000 holds as given, one beyond kMaxPicturePixels is cut down to
// it.
CWebpDecoder::CWebpDecoder(std::uint64_t nMaxPixels)
    : m_strError("No Error"), m_nMaxPixels(std::min(nMaxPixels, kMaxPicturePixels)) {}

CWebpDecoder::~CWebpDecoder() = default;

void CWebpDecoder::SetBackground(SRgbColour background) {
    m_background = background;
}

std::unique_ptr<unsigned char[]> CWebpDecoder::WebpRead(const std::string& strPath, std::uint32_t& nWidth,
                                                        std::uint32_t& nHeight) {
    std::vector<std::uint8_t> bytes;
    // A file on disk is read whole; none larger than a download may be.
    if (!ReadPictureFile(strPath, CPictureLoadSettings{}.nMaxDownloadBytes, bytes)) {
        m_strError = "Cannot read WebP file " + strPath;
        return nullptr;
    }
    return WebpReadMemory(bytes, nWidth, nHeight);
}

std::unique_ptr<unsigned char[]> CWebpDecoder::WebpReadMemory(std::span<const std::uint8_t> bytes,
                                                              std::uint32_t& nWidth, std::uint32_t& nHeight) {
    WebPBitstreamFeatures features{};
    // Parses the header only, for the size and the alpha and animation flags that decide
    // everything below.
    if (VP8StatusCode nStatus = WebPGetFeatures(bytes.data(), bytes.size(), &features);
        nStatus != VP8_STATUS_OK) {
        m_strError = std::string("Bad WebP header: ") + StatusText(nStatus);
        return nullptr;
    }
    // The canvas of an animation, or the still picture's size: checked before any pixel buffer.
    const std::uint64_t nPixels = std::uint64_t(features.width) * std::uint64_t(features.height);
    // The sides are signed, so zero and negative values are refused too. The limit also keeps the
    // decoders' arithmetic in range: 33554432 pixels of 4 bytes are 134217728 bytes, which still
    // fits the int used for the stride.
    if (features.width <= 0 || features.height <= 0 || nPixels > m_nMaxPixels) {
        m_strError = "WebP picture too large: " + std::to_string(features.width) + " x " +
                     std::to_string(features.height);
        return nullptr;
    }
    // The alpha flag matters for a still picture only; animation frames are always decoded as
    // RGBA.
    std::unique_ptr<unsigned char[]> pBuffer =
        features.has_animation != 0
            ? DecodeFirstFrame(bytes, features.width, features.height)
            : DecodeStill(bytes, features.width, features.height, features.has_alpha != 0);
    // On failure the caller's sizes keep their old values.
    if (pBuffer) {
        nWidth = static_cast<std::uint32_t>(features.width);
        nHeight = static_cast<std::uint32_t>(features.height);
    }
    return pBuffer;
}

std::unique_ptr<unsigned char[]> CWebpDecoder::DecodeStill(std::span<const std::uint8_t> bytes, int nWidth,
                                                           int nHeight, bool bAlpha) {
    const std::size_t nPixels = std::size_t(nWidth) * std::size_t(nHeight);
    // An opaque picture is decoded straight to its final 3 bytes a pixel; one with alpha needs the
    // fourth until it is composited.
    const std::size_t nChannels = bAlpha ? 4 : 3;
    std::unique_ptr<unsigned char[]> pBuffer = NewPixels(nPixels, nChannels);
    if (!pBuffer) {
        m_strError = "Out of memory in WebP decoder";
        return nullptr;
    }
    WebPDecoderConfig config;
    // Fails when the headers compiled in and the linked library do not fit together. It also
    // resets the whole structure, so the output fields must be set after it.
    if (WebPInitDecoderConfig(&config) == 0) {
        m_strError = "WebP library version mismatch";
        return nullptr;
    }
    // libwebp writes into our buffer, so nothing of its own needs freeing afterwards.
    config.output.colorspace = bAlpha ? MODE_RGBA : MODE_RGB;
    // Without this flag libwebp would allocate an output buffer of its own and leave pBuffer
    // unfilled.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pBuffer.get();
    // Bytes from one row to the next, without padding: 100 pixels with alpha give 400.
    config.output.u.RGBA.stride = nWidth * static_cast<int>(nChannels);
    config.output.u.RGBA.size = nPixels * nChannels;
    if (VP8StatusCode nStatus = WebPDecode(bytes.data(), bytes.size(), &config); nStatus != VP8_STATUS_OK) {
        m_strError = std::string("Error decoding WebP: ") + StatusText(nStatus);
        return nullptr;
    }
    if (bAlpha)
        CompositeOverBackground(pBuffer.get(), nPixels, m_background, pBuffer.get());
    return pBuffer;
}

std::unique_ptr<unsigned char[]> CWebpDecoder::DecodeFirstFrame(std::span<const std::uint8_t> bytes,
                                                                int nWidth, int nHeight) {
    WebPAnimDecoderOptions options;
    // Fills in the defaults, so the options below must be set after it.
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        m_strError = "WebP library version mismatch";
        return nullptr;
    }
    // Straight (not premultiplied) alpha, as the still pictures are composited.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // Only points at the caller's bytes. The decoder goes on reading from them, so they must stay
    // unchanged for as long as pDecoder lives.
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, SAnimDecoderFree> pDecoder(WebPAnimDecoderNew(&data, &options));
    if (!pDecoder) {
        m_strError = "Error decoding animated WebP: corrupt data";
        return nullptr;
    }
    WebPAnimInfo info{};
    // The canvas must have the size that passed the pixel limit: nPixels below comes from that
    // size, and that many pixels are read from the canvas.
    if (WebPAnimDecoderGetInfo(pDecoder.get(), &info) == 0 || info.canvas_width != std::uint32_t(nWidth) ||
        info.canvas_height != std::uint32_t(nHeight)) {
        m_strError = "Error decoding animated WebP: corrupt data";
        return nullptr;
    }
    std::uint8_t* pFrame = nullptr;
    int nTimestamp = 0;
    // Called once, for the first frame. pFrame then points at the full RGBA canvas, which pDecoder
    // owns, so it is not freed here.
    if (WebPAnimDecoderGetNext(pDecoder.get(), &pFrame, &nTimestamp) == 0) {
        m_strError = "Error decoding animated WebP: first frame unreadable";
        return nullptr;
    }
    const std::size_t nPixels = std::size_t(nWidth) * std::size_t(nHeight);
    // Three channels are enough: unlike in DecodeStill, the RGBA source is a separate buffer.
    std::unique_ptr<unsigned char[]> pBuffer = NewPixels(nPixels, 3);
    if (!pBuffer) {
        m_strError = "Out of memory in WebP decoder";
        return nullptr;
    }
    CompositeOverBackground(pFrame, nPixels, m_background, pBuffer.get());
    return pBuffer;
}
