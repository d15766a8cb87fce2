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

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

namespace {

// Large pieces keep the system calls few; switching the collage off still takes effect within one
// read, which returns whatever has arrived.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;

enum class EDownload { COMPLETE, STOPPED, TOO_LARGE, FAILED };

// Streams the body into the file. The status is not looked at: an error page is left to the
// decoder. A body that passes nMaxBytes fills the file up to them and fails.
EDownload CopyBody(CHttpResponse& stream, CDownloadFile& file, std::uint64_t nMaxBytes) {
    const auto pBuffer = std::make_unique_for_overwrite<char[]>(kPieceSize);
    std::size_t nRead = stream.Read(pBuffer.get(), kPieceSize);
    while (g_bRunning.load(std::memory_order_acquire) && nRead > 0) {
        const std::uint64_t nRoom = nMaxBytes - std::min(file.GetSize(), nMaxBytes);
        if (nRead > nRoom) {
            file.Write(pBuffer.get(), static_cast<std::size_t>(nRoom));
            return EDownload::TOO_LARGE;
        }
        if (!file.Write(pBuffer.get(), nRead))
            return EDownload::FAILED;
        nRead = stream.Read(pBuffer.get(), kPieceSize);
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

// What the JPEG decode asks of the picture it decodes into.
struct SJpegBitmapRequest {
    CCollageImage* pImage;
    CDrawingContext* pDC;
    // Set when the picture was refused its bitmap, which is not a read error, and why.
    bool bRefused;
    const char* pszRefusal;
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
        request.pszRefusal = "too large to show";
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
        pFile->Finish();
        return false;
    } catch (const std::exception&) {
        Trace("Failed to open bitmap source for binary transfer.\n");
        pFile->Finish();
        return false;
    }
    // Whatever came of the download, the file now holds it alone.
    const bool bFinished = pFile->Finish();
    if (nDownload == EDownload::TOO_LARGE)
        NoteFailure(options, strImageURL + ": larger than the download limit");
    else if (nDownload == EDownload::FAILED || (nDownload == EDownload::COMPLETE && !bFinished))
        NoteFailure(options, strImageURL + ": could not save the download");
    if (!bFinished || nDownload != EDownload::COMPLETE)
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
    SJpegBitmapRequest request{this, pDC, false, nullptr, false, nullptr};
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
        m_pszRefusal = request.pszRefusal;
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
