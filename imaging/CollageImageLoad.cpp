#include "CollageImage.h"

#include "DownloadFile.h"
#include "GIFDecoder.h"
#include "HttpSession.h"
#include "JpegLayer.h"
#include "ParseURL.h"
#include "PictureDecoder.h"
#include "ProcessLoadSettings.h"
#include "SharedGlobals.h"
#include "Trace.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

namespace {

// Large pieces keep the system calls few; switching the collage off still takes effect within one
// read, which returns whatever has arrived.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;

enum class EDownload { COMPLETE, STOPPED, FAILED };

// Streams the body into the file. The status is not looked at: an error page is left to the
// decoder. A body that passes nMaxBytes fills the file up to them and fails.
EDownload CopyBody(CHttpResponse& stream, CDownloadFile& file, std::uint64_t nMaxBytes) {
    const auto pBuffer = std::make_unique_for_overwrite<char[]>(kPieceSize);
    std::size_t nRead = stream.Read(pBuffer.get(), kPieceSize);
    while (g_bRunning.load(std::memory_order_acquire) && nRead > 0) {
        const std::uint64_t nRoom = nMaxBytes - std::min(file.GetSize(), nMaxBytes);
        if (nRead > nRoom) {
            file.Write(pBuffer.get(), static_cast<std::size_t>(nRoom));
            return EDownload::FAILED;
        }
        if (!file.Write(pBuffer.get(), nRead))
            return EDownload::FAILED;
        nRead = stream.Read(pBuffer.get(), kPieceSize);
    }
    return g_bRunning.load(std::memory_order_acquire) ? EDownload::COMPLETE : EDownload::STOPPED;
}

// What the JPEG decode asks of the picture it decodes into.
struct SJpegBitmapRequest {
    CCollageImage* pImage;
    CDrawingContext* pDC;
    // Set when the picture was refused its bitmap, which is not a read error.
    bool bRefused;
    // Set once the bitmap has been made for the decode.
    bool bBitmapMade;
    // Where a picture without a reference context is decoded, since it gets no bitmap.
    std::unique_ptr<std::uint32_t[]> pScratch;
};

// The picture's bitmap as the buffer of a JPEG decode, made under the same rules as a transfer of
// R, G, B bytes.
std::uint32_t* JpegBitmapFor(void* pContext, std::uint32_t nWidth, std::uint32_t nHeight) {
    SJpegBitmapRequest& request = *static_cast<SJpegBitmapRequest*>(pContext);
    if (request.pDC == nullptr) {
        request.pScratch.reset(new (std::nothrow) std::uint32_t[std::size_t{nWidth} * nHeight]);
        return request.pScratch.get();
    }
    CCollageImage& image = *request.pImage;
    request.bRefused = true;
    if (!image.ReserveBitmapBytes(nWidth, nHeight)) {
        Trace("Picture refused: its bitmap would pass the picture memory budget.\n");
        return nullptr;
    }
    if (!image.CreateUnset(nWidth, nHeight))
        return nullptr;
    request.bRefused = false;
    request.bBitmapMade = true;
    return image.Bits();
}

} // namespace

bool CCollageImage::TransferPixels(CDrawingContext* pDC, const unsigned char* pRGB) {
    if (pDC == nullptr)
        return false;
    // Refused before the bitmap is made, so that pictures claiming huge sizes cannot take the
    // process's memory; the next picture is drawn as after any failed load.
    if (!ReserveBitmapBytes(w, h)) {
        Trace("Picture refused: its bitmap would pass the picture memory budget.\n");
        return false;
    }
    const std::size_t nBytes = std::size_t{w} * h * 3;
    return CreateFromRGB(w, h, pRGB, nBytes);
}

bool CCollageImage::LoadFromURL(CDrawingContext* pDC, CHttpSession* pSession, const std::string& strImageURL,
                                const std::string& strPageURL) {
    return LoadFromURL(pDC, pSession, strImageURL, strPageURL, CPictureLoadOptions{});
}

bool CCollageImage::LoadFromURL(CDrawingContext* pDC, CHttpSession* pSession, const std::string& strImageURL,
                                const std::string& strPageURL, const CPictureLoadOptions& options) {
    CParsedURL parsed;
    if (!ParseURL(strImageURL, parsed) || parsed.nServiceType != SERVICE_HTTP || pSession == nullptr)
        return false;
    if (options.mayRequest && !options.mayRequest(strImageURL)) {
        Trace("Picture not requested: refused for " + strImageURL + "\n");
        return false;
    }

    std::unique_ptr<CHttpResponse> pStream;
    try {
        pStream = pSession->OpenURL(strImageURL);
    } catch (const std::exception&) {
        Trace("Failed to open bitmap source for binary transfer.\n");
        return false;
    }
    if (!pStream)
        return false;

    CDownloadFile* pFile = CDownloadFile::ForProcess();
    if (pFile == nullptr || !pFile->Restart())
        return false;

    EDownload nDownload = EDownload::FAILED;
    try {
        nDownload = CopyBody(*pStream, *pFile, CProcessLoadSettings::Get().nMaxDownloadBytes);
        pStream->Close();
    } catch (const std::exception&) {
        // A transfer that breaks off mid-body is dropped like one that never opened.
        Trace("Failed to open bitmap source for binary transfer.\n");
        pFile->Finish();
        return false;
    }
    // Whatever came of the download, the file now holds it alone.
    if (!pFile->Finish() || nDownload != EDownload::COMPLETE)
        return false;

    bool bResult = false;
    if (options.bModern) {
        bResult = LoadSniffed(pDC, pFile->GetPath(), options);
    } else {
        switch (ChoosePictureDecoder(strImageURL)) {
        case EPictureDecoder::JPEG: {
            // The download's own descriptor spares opening the file again by name.
            SJpegHandle* hJpeg = JpegOpenDescriptor(pFile->GetDescriptor());
            bResult = DecodeJPEG(pDC, hJpeg, hJpeg == nullptr ? JpegGetLastError() : 0);
            break;
        }
        case EPictureDecoder::GIF:
            bResult = LoadGIF(pDC, pFile->GetPath());
            break;
        case EPictureDecoder::NONE:
            break;
        }
    }
    if (bResult) {
        imageURL = strImageURL;
        pageURL = strPageURL;
    }
    return bResult;
}

bool CCollageImage::LoadJPEG(CDrawingContext* pDC, const std::string& strPath) {
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    return DecodeJPEG(pDC, hJpeg, hJpeg == nullptr ? JpegGetLastError() : 0);
}

bool CCollageImage::DecodeJPEG(CDrawingContext* pDC, SJpegHandle* hJpeg, int nOpenError) {
    // The first failure is the one that tells: after a failed open, the decode and the close only
    // report the missing handle.
    int nError = nOpenError;
    if (hJpeg != nullptr)
        // Switching the collage off ends a long decode too, not only the download.
        JpegSetRunFlag(hJpeg, &g_bRunning);
    SJpegBitmapRequest request{this, pDC, false, false, nullptr};
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    // libjpeg writes the rows straight into the bitmap.
    const bool bDecoded = JpegDecodeToPixels(hJpeg, &JpegBitmapFor, &request, nWidth, nHeight);
    if (nError == 0)
        nError = JpegGetLastError();
    JpegClose(hJpeg);

    if (bDecoded || request.bRefused) {
        w = nWidth;
        h = nHeight;
        return bDecoded && pDC != nullptr;
    }
    // A decode that broke off after its bitmap was made leaves no bitmap and no bytes reserved.
    if (request.bBitmapMade) {
        Clear();
        m_bitmapBytes.Release();
    }
    Trace("There was a JPG read error...\n" + std::string(JpegErrorText(nError)) + "\n");
    return false;
}

bool CCollageImage::LoadGIF(CDrawingContext* pDC, const std::string& strPath) {
    CGIFDecoder decoder;
    const std::unique_ptr<unsigned char[]> pBuffer = decoder.GIFRead(strPath, w, h);
    if (pBuffer && w != 0 && h != 0)
        return TransferPixels(pDC, pBuffer.get());
    Trace(decoder.m_strError + "\n");
    return false;
}
