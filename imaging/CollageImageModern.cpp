/*
 * Loads a picture file and puts it on the collage, scaled when its fitted size differs from its
 * own. LoadSniffed picks a decoder by what SniffPictureFile finds and hands the pixels to
 * ShowDecoded, which refuses small pictures, fits the size to the client area and calls
 * TransferPixels. Each decoder's buffer belongs to its own case and is freed once ShowDecoded has
 * returned. A failed decode is traced at the end of LoadSniffed, while a decoded picture returns
 * ShowDecoded's result directly.
 */
#include "CollageImage.h"

#include "BoxScaler.h"
#include "GIFDecoder.h"
#include "JpegLayer.h"
#include "PictureFormat.h"
#include "PngDecoder.h"
#include "SharedGlobals.h"
#include "Trace.h"
#include "WebpDecoder.h"

#include <memory>

bool CCollageImage::LoadSniffed(CDrawingContext* pDC, const std::string& strPath,
                                const CPictureLoadOptions& options) {
    const EPictureFormat nFormat = SniffPictureFile(strPath);
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::string strError;
    switch (nFormat) {
    case EPictureFormat::GIF: {
        CGIFDecoder decoder;
        const std::unique_ptr<unsigned char[]> pBuffer = decoder.GIFRead(strPath, nWidth, nHeight);
        if (pBuffer && nWidth != 0 && nHeight != 0)
            return ShowDecoded(pDC, pBuffer.get(), nWidth, nHeight, options);
        strError = decoder.m_strError;
        break;
    }
    case EPictureFormat::JPEG: {
        SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
        // The open error is taken at once, before the later JPEG calls. 0 means the file opened,
        // and only then is the error asked for again after the decode.
        int nError = hJpeg == nullptr ? JpegGetLastError() : 0;
        if (hJpeg != nullptr)
            JpegSetRunFlag(hJpeg, &g_bRunning);
        const std::unique_ptr<unsigned char, decltype(&JpegFreeBuffer)> pBuffer(
            JpegDecodeToRGB(hJpeg, nWidth, nHeight), &JpegFreeBuffer);
        if (nError == 0)
            nError = JpegGetLastError();
        // The error has been read by now and pBuffer owns the pixels, so they are still used after
        // the handle is closed.
        JpegClose(hJpeg);
        // As in the classic load, rows a broken file never reached stay black.
        if (pBuffer && nWidth != 0 && nHeight != 0)
            return ShowDecoded(pDC, pBuffer.get(), nWidth, nHeight, options);
        strError = "There was a JPG read error...\n" + std::string(JpegErrorText(nError));
        break;
    }
    case EPictureFormat::PNG: {
        CPngDecoder decoder;
        // Set before the read, since the pixels go on as plain RGB with no alpha left to blend.
        decoder.SetBackground(options.background);
        const std::unique_ptr<unsigned char[]> pBuffer = decoder.PngRead(strPath, nWidth, nHeight);
        if (pBuffer && nWidth != 0 && nHeight != 0)
            return ShowDecoded(pDC, pBuffer.get(), nWidth, nHeight, options);
        strError = decoder.m_strError;
        break;
    }
    case EPictureFormat::WEBP: {
        CWebpDecoder decoder;
        decoder.SetBackground(options.background);
        const std::unique_ptr<unsigned char[]> pBuffer = decoder.WebpRead(strPath, nWidth, nHeight);
        if (pBuffer && nWidth != 0 && nHeight != 0)
            return ShowDecoded(pDC, pBuffer.get(), nWidth, nHeight, options);
        strError = decoder.m_strError;
        break;
    }
    case EPictureFormat::NOT_A_PICTURE:
        strError = "The download is not a picture.";
        break;
    }
    Trace(strError + "\n");
    return false;
}

bool CCollageImage::ShowDecoded(CDrawingContext* pDC, const unsigned char* pRGB, std::uint32_t nWidth,
                                std::uint32_t nHeight, const CPictureLoadOptions& options) {
    // Tested on the decoded size, not the fitted one; one short side is enough to refuse.
    if (nWidth < kMinModernSide || nHeight < kMinModernSide) {
        Trace("Picture skipped: " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
              " is too small to show.\n");
        m_pszRefusal = "too small to show";
        return false;
    }
    std::uint32_t nFitWidth = 0;
    std::uint32_t nFitHeight = 0;
    FitInside(nWidth, nHeight, options.nClientWidth, options.nClientHeight, nFitWidth, nFitHeight);
    // The fitted size is stored before the transfer, which is passed pixels but no size. It stays
    // stored when a null context ends the load below.
    w = nFitWidth;
    h = nFitHeight;
    if (nFitWidth == nWidth && nFitHeight == nHeight)
        return TransferPixels(pDC, pRGB);
    // Nothing is scaled without a context to make the bitmap on.
    if (pDC == nullptr)
        return false;
    const std::unique_ptr<unsigned char[]> pScaled =
        ScaleDownRgb(pRGB, nWidth, nHeight, nFitWidth, nFitHeight);
    return pScaled && TransferPixels(pDC, pScaled.get());
}
