#include "CollageImage.h"

#include "ActivityRecord.h"
#include "DownloadFile.h"
#include "FailureWords.h"
#include "GIFDecoder.h"
#include "HttpRedirectFollower.h"
#include "HttpSession.h"
#include "JpegLayer.h"
#include "ParseURL.h"
#include "PictureDecoder.h"
#include "PictureFormat.h"
#include "ProcessLoadSettings.h"
#include "SharedGlobals.h"
#include "Trace.h"
#include "TransferError.h"

#include <exception>
#include <memory>

namespace {

constexpr std::size_t kPieceSize = 512;

enum class EDownload { COMPLETE, STOPPED, TOO_LARGE, FAILED };

// Streams the body into the file in small pieces, so that switching the collage off takes
// effect within one read. The status is not looked at: an error page is left to the decoder.
EDownload CopyBody(CHttpResponse& stream, CDownloadFile& file, std::uint64_t nMaxBytes) {
    char buffer[kPieceSize];
    std::size_t nRead = stream.Read(buffer, sizeof buffer);
    while (g_bRunning.load(std::memory_order_acquire) && nRead > 0) {
        if (file.GetSize() + nRead > nMaxBytes)
            return EDownload::TOO_LARGE;
        if (!file.Write(buffer, nRead))
            return EDownload::FAILED;
        nRead = stream.Read(buffer, sizeof buffer);
    }
    return g_bRunning.load(std::memory_order_acquire) ? EDownload::COMPLETE : EDownload::STOPPED;
}

void NoteFailure(const CPictureLoadOptions& options, std::string strWords) {
    if (options.pActivity != nullptr)
        options.pActivity->NoteFailure(std::move(strWords));
}

// Why a complete download gave no picture: the server's answer when it was not 200 (its body
// is an error page), else what the file's first bytes say.
std::string DecodeFailureWords(const std::string& strImageURL, int nStatus, bool bModern,
                               const std::string& strPath) {
    if (nStatus != 200)
        return StatusFailureWords(strImageURL, nStatus, bModern);
    if (SniffPictureFile(strPath) == EPictureFormat::NOT_A_PICTURE)
        return strImageURL + ": not a picture";
    return strImageURL + ": could not decode the picture";
}

} // namespace

bool CCollageImage::TransferPixels(CDrawingContext* pDC, const unsigned char* pRGB) {
    if (pDC == nullptr)
        return false;
    // Refused before the bitmap is made, so that pictures claiming huge sizes cannot take the
    // process's memory; the next picture is drawn as after any failed load.
    if (!ReserveBitmapBytes(w, h)) {
        Trace("Picture refused: its bitmap would pass the picture memory budget.\n");
        m_pszRefusal = "too large to show";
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
    m_pszRefusal = nullptr;
    CParsedURL parsed;
    if (!ParseURL(strImageURL, parsed) || pSession == nullptr ||
        (parsed.nServiceType != SERVICE_HTTP && !(options.bModern && parsed.nServiceType == SERVICE_HTTPS))) {
        NoteFailure(options, strImageURL + ": not an http address");
        return false;
    }
    if (options.mayRequest && !options.mayRequest(strImageURL)) {
        Trace("Picture not requested: refused for " + strImageURL + "\n");
        return false;
    }

    std::unique_ptr<CHttpResponse> pStream;
    try {
        // Modern loads follow redirects one hop at a time, asking before each hop as before the
        // first request; the picture keeps the address it was asked for.
        if (options.bModern)
            pStream = CHttpRedirectFollower(*pSession, options.mayRequest).Open(strImageURL).pResponse;
        else
            pStream = pSession->OpenURL(strImageURL);
    } catch (const CTransferError& error) {
        Trace("Failed to open bitmap source for binary transfer.\n");
        NoteFailure(options, TransferFailureWords(error, strImageURL));
        return false;
    } catch (const std::exception&) {
        Trace("Failed to open bitmap source for binary transfer.\n");
        return false;
    }
    if (!pStream)
        return false;

    CDownloadFile* pFile = CDownloadFile::ForProcess();
    if (pFile == nullptr || !pFile->Restart()) {
        NoteFailure(options, strImageURL + ": could not save the download");
        return false;
    }

    const int nStatus = pStream->GetStatusCode();
    EDownload nDownload = EDownload::FAILED;
    try {
        nDownload = CopyBody(*pStream, *pFile, CProcessLoadSettings::Get().nMaxDownloadBytes);
        pStream->Close();
    } catch (const CTransferError& error) {
        // A transfer that breaks off mid-body is dropped like one that never opened.
        Trace("Failed to open bitmap source for binary transfer.\n");
        NoteFailure(options, TransferFailureWords(error, strImageURL));
        return false;
    } catch (const std::exception&) {
        Trace("Failed to open bitmap source for binary transfer.\n");
        return false;
    }
    if (nDownload == EDownload::TOO_LARGE)
        NoteFailure(options, strImageURL + ": larger than the download limit");
    else if (nDownload == EDownload::FAILED)
        NoteFailure(options, strImageURL + ": could not save the download");
    if (nDownload != EDownload::COMPLETE)
        return false;

    bool bResult = false;
    if (options.bModern) {
        bResult = LoadSniffed(pDC, pFile->GetPath(), options);
    } else {
        switch (ChoosePictureDecoder(strImageURL)) {
        case EPictureDecoder::JPEG:
            bResult = LoadJPEG(pDC, pFile->GetPath());
            break;
        case EPictureDecoder::GIF:
            bResult = LoadGIF(pDC, pFile->GetPath());
            break;
        case EPictureDecoder::NONE:
            NoteFailure(options, strImageURL + ": not a GIF or JPEG address");
            return false;
        }
    }
    if (bResult) {
        imageURL = strImageURL;
        pageURL = strPageURL;
    } else if (m_pszRefusal != nullptr) {
        NoteFailure(options, strImageURL + ": " + m_pszRefusal);
    } else if (g_bRunning.load(std::memory_order_acquire)) {
        NoteFailure(options, DecodeFailureWords(strImageURL, nStatus, options.bModern, pFile->GetPath()));
    }
    return bResult;
}

bool CCollageImage::LoadJPEG(CDrawingContext* pDC, const std::string& strPath) {
    // The first failure is the one that tells: after a failed open, the decode and the close only
    // report the missing handle.
    int nError = 0;
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    if (hJpeg == nullptr)
        nError = JpegGetLastError();
    else
        // Switching the collage off ends a long decode too, not only the download.
        JpegSetRunFlag(hJpeg, &g_bRunning);
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::unique_ptr<unsigned char, decltype(&JpegFreeBuffer)> pBuffer(JpegDecodeToRGB(hJpeg, nWidth, nHeight),
                                                                      &JpegFreeBuffer);
    if (nError == 0)
        nError = JpegGetLastError();
    JpegClose(hJpeg);

    if (pBuffer && nWidth != 0 && nHeight != 0) {
        w = nWidth;
        h = nHeight;
        return TransferPixels(pDC, pBuffer.get());
    }
    Trace("There was a JPG read error...\n" + std::string(JpegErrorText(nError)) + "\n");
    return false;
}

bool CCollageImage::LoadGIF(CDrawingContext* pDC, const std::string& strPath) {
    if (pDC == nullptr)
        return false;
    CGIFDecoder decoder;
    // The decoder paints straight into this picture's bitmap, once the budget has room for it.
    bool bRefused = false;
    const bool bLoaded =
        decoder.GIFReadBitmap(strPath, *this, [&](std::uint32_t nWidth, std::uint32_t nHeight) {
            bRefused = !ReserveBitmapBytes(nWidth, nHeight);
            return !bRefused;
        });
    if (bLoaded) {
        w = Width();
        h = Height();
        return true;
    }
    Trace(bRefused ? "Picture refused: its bitmap would pass the picture memory budget.\n"
                   : decoder.m_strError + "\n");
    return false;
}
