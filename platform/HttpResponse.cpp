#include "HttpResponse.h"

#include "HttpThreadHandles.h"
#include "Trace.h"
#include "TransferError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <curl/curl.h>

namespace {

// How often a waiting transfer looks at the running flag.
constexpr int kPollMilliseconds = 100;

std::string Milliseconds(std::chrono::milliseconds duration) {
    return std::to_string(duration.count()) + " ms";
}

// The kind of a failed transfer, from libcurl's result and the system's error on connecting.
ETransferFailure FailureKind(int nResult, long nOsErrno) {
    switch (nResult) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ETransferFailure::RESOLVE;
    case CURLE_COULDNT_CONNECT:
        return nOsErrno == ECONNREFUSED ? ETransferFailure::REFUSED : ETransferFailure::CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ETransferFailure::TIMEOUT;
    default:
        return ETransferFailure::OTHER;
    }
}

} // namespace

CHttpResponse::CHttpResponse(const std::string& strURL, const CHttpSettings& settings,
                             const std::atomic<bool>& bRunning)
    : m_handles(CHttpThreadHandles::ForThisThread()), m_settings(settings), m_bRunning(bRunning),
      m_strURL(strURL), m_ErrorText(CURL_ERROR_SIZE, '\0') {
    m_pEasy = curl_easy_init();
    if (!m_pEasy)
        throw CTransferError("cannot create a transfer");
    try {
        SetOptions(strURL);
    } catch (const CTransferError&) {
        Close();
        throw;
    }

    m_pMulti = m_handles.BorrowMulti();
    if (!m_pMulti) {
        // A second response open on this thread gets a multi handle of its own.
        m_pMulti = curl_multi_init();
        m_bOwnMulti = true;
        if (!m_pMulti) {
            Close();
            throw CTransferError("cannot create a transfer");
        }
    }
}

void CHttpResponse::SetOptions(const std::string& strURL) {
    // An option that does not take would leave the transfer other than asked for (another
    // protocol, a redirect followed, a body decoded or written to standard output), so the
    // request is refused instead.
    const auto set = [this](CURLoption nOption, auto value) {
        if (curl_easy_setopt(m_pEasy, nOption, value) != CURLE_OK)
            throw CTransferError("cannot set up the transfer");
    };
    set(CURLOPT_URL, strURL.c_str());
    set(CURLOPT_HTTPGET, 1L);
    // Redirects are the caller's to follow, hop by hop, so its own rules apply to each.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP09_ALLOWED, 0L);
    set(CURLOPT_TRANSFER_ENCODING, 0L);
    set(CURLOPT_ERRORBUFFER, m_ErrorText.data());
    if (m_settings.bModernWeb) {
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Whatever libcurl can undo is offered; the bounds then count the decoded bytes.
        set(CURLOPT_ACCEPT_ENCODING, "");
        // Dot segments of a relative Location are removed, as RFC 3986 resolves them.
        set(CURLOPT_PATH_AS_IS, 0L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        const char* pszBundle = std::getenv("SSL_CERT_FILE");
        if (pszBundle && *pszBundle) {
            // The named bundle replaces the system's store rather than adding to it.
            set(CURLOPT_CAINFO, pszBundle);
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
    } else {
        set(CURLOPT_PROTOCOLS_STR, "http");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http");
        // No coding is asked for or undone, so a compressed body never grows on the way in.
        set(CURLOPT_ACCEPT_ENCODING, static_cast<const char*>(nullptr));
        set(CURLOPT_PATH_AS_IS, 1L);
    }
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_USERAGENT, m_settings.strUserAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_settings.connectTimeout.count()));
    set(CURLOPT_HEADERFUNCTION, &CHttpResponse::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &CHttpResponse::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
#if LIBCURL_VERSION_NUM >= 0x075700
    // Cancelling during a name look-up need not wait for the resolver thread; a libcurl
    // without this only takes longer to cancel.
    curl_easy_setopt(m_pEasy, CURLOPT_QUICK_EXIT, 1L);
#endif
}

CHttpResponse::~CHttpResponse() {
    Close();
}

void CHttpResponse::Close() {
    if (m_pEasy) {
        if (m_bAdded)
            curl_multi_remove_handle(m_pMulti, m_pEasy);
        m_bAdded = false;
        curl_easy_cleanup(m_pEasy);
        m_pEasy = nullptr;
    }
    if (m_pMulti) {
        if (m_bOwnMulti)
            curl_multi_cleanup(m_pMulti);
        else
            m_handles.ReturnMulti();
        m_pMulti = nullptr;
    }
}

void CHttpResponse::Begin() {
    if (!m_pEasy || m_bAdded)
        throw CTransferError("request already sent or closed");
    m_tBegin = Clock::now();
    m_tLastReceived = m_tBegin;
    if (curl_multi_add_handle(m_pMulti, m_pEasy) != CURLM_OK)
        throw CTransferError("cannot start the transfer");
    m_bAdded = true;
    {
        // Body bytes that come with the headers, as a small page's all do, go straight to the
        // reader's buffer.
        const CDestination destination(*this, GetBuffer(), GetBufferSize());
        Pump(&CHttpResponse::HeadersReady);
        if (m_nGot > 0)
            Prefilled(m_nGot);
    }
    if (!m_bHeadersDone)
        ThrowTransferFailure();
    const char* pszRedirect = nullptr;
    if (curl_easy_getinfo(m_pEasy, CURLINFO_REDIRECT_URL, &pszRedirect) == CURLE_OK && pszRedirect)
        m_strRedirectURL = pszRedirect;
}

void CHttpResponse::TraceTlsFailure() const {
    switch (m_nResult) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        break;
    default:
        return;
    }
    const std::string strDetail(m_ErrorText.data());
    Trace("HTTPS refused for " + m_strURL + ": " +
          (strDetail.empty() ? curl_easy_strerror(static_cast<CURLcode>(m_nResult)) : strDetail) + "\n");
}

void CHttpResponse::ThrowTransferFailure() const {
    if (!m_strBoundFailure.empty())
        FailOnBound(m_strBoundFailure);
    TraceTlsFailure();
    long nOsErrno = 0;
    curl_easy_getinfo(m_pEasy, CURLINFO_OS_ERRNO, &nOsErrno);
    throw CTransferError(m_nResult != CURLE_OK ? curl_easy_strerror(static_cast<CURLcode>(m_nResult))
                                               : "transfer ended early",
                         FailureKind(m_nResult, nOsErrno));
}

void CHttpResponse::FailOnBound(const std::string& strReason) {
    Trace("HTTP transfer stopped: " + strReason + "\n");
    throw CTransferError(strReason);
}

void CHttpResponse::CheckWaitBounds(Clock::time_point tNow, Clock::time_point tWaitStart) {
    // Time the reader spent away does not count as silence of the server.
    if (tNow - std::max(m_tLastReceived, tWaitStart) >= m_settings.receiveTimeout)
        throw CTransferError("nothing received in time", ETransferFailure::TIMEOUT);
    // The speed is measured over the time the reader waited, so a slow reader is not taken for
    // a slow server.
    const Clock::duration waited = m_waited + (tNow - tWaitStart);
    if (waited - m_lowSpeedStart < m_settings.lowSpeedTime)
        return;
    const auto nNeeded = static_cast<std::uint64_t>(m_settings.nLowSpeedBytesPerSecond) *
                         static_cast<std::uint64_t>(m_settings.lowSpeedTime.count()) / 1000;
    if (m_nReceived - m_nLowSpeedBytes < nNeeded)
        FailOnBound("fewer than " + std::to_string(m_settings.nLowSpeedBytesPerSecond) +
                    " bytes a second for " + Milliseconds(m_settings.lowSpeedTime));
    m_lowSpeedStart = waited;
    m_nLowSpeedBytes = m_nReceived;
}

void CHttpResponse::CollectDone() {
    int nQueued = 0;
    while (CURLMsg* pMsg = curl_multi_info_read(m_pMulti, &nQueued)) {
        if (pMsg->msg == CURLMSG_DONE && pMsg->easy_handle == m_pEasy) {
            m_bDone = true;
            m_nResult = pMsg->data.result;
        }
    }
}

void CHttpResponse::Pump(bool (CHttpResponse::*ready)() const) {
    const Clock::time_point tWaitStart = Clock::now();
    struct CCountWait {
        CHttpResponse* self;
        Clock::time_point tStart;
        ~CCountWait() { self->m_waited += Clock::now() - tStart; }
    } countWait{this, tWaitStart};
    for (;;) {
        if (!m_bRunning.load(std::memory_order_acquire))
            throw CTransferError("transfer cancelled", ETransferFailure::CANCELLED);
        // Checked on every pass, since a fast endless body never makes the reader wait.
        if (Clock::now() - m_tBegin >= m_settings.transferTimeout)
            FailOnBound("transfer not over after " + Milliseconds(m_settings.transferTimeout));
        int nStillRunning = 0;
        CURLMcode nCode = curl_multi_perform(m_pMulti, &nStillRunning);
        if (nCode != CURLM_OK)
            throw CTransferError(curl_multi_strerror(nCode));
        CollectDone();
        if ((this->*ready)() || m_bDone)
            return;
        CheckWaitBounds(Clock::now(), tWaitStart);
        nCode = curl_multi_poll(m_pMulti, nullptr, 0, kPollMilliseconds, nullptr);
        if (nCode != CURLM_OK)
            throw CTransferError(curl_multi_strerror(nCode));
    }
}

std::size_t CHttpResponse::OnHeader(char* pData, std::size_t nSize, std::size_t nCount, void* pThis) {
    auto* self = static_cast<CHttpResponse*>(pThis);
    const std::size_t nBytes = nSize * nCount;
    self->m_tLastReceived = Clock::now();
    self->m_nReceived += nBytes;
    // libcurl keeps every header line it hands over, so their bytes are bounded here.
    self->m_nHeaderBytes += nBytes;
    if (self->m_nHeaderBytes > self->m_settings.nMaxHeaderBytes) {
        self->m_strBoundFailure =
            "headers longer than " + std::to_string(self->m_settings.nMaxHeaderBytes) + " bytes";
        return 0;
    }
    const bool bBlankLine =
        (nBytes == 2 && pData[0] == '\r' && pData[1] == '\n') || (nBytes == 1 && pData[0] == '\n');
    if (bBlankLine) {
        long nCode = 0;
        curl_easy_getinfo(self->m_pEasy, CURLINFO_RESPONSE_CODE, &nCode);
        // An interim 1xx answer is followed by the real one.
        if (nCode < 100 || nCode >= 200) {
            self->m_nStatusCode = static_cast<int>(nCode);
            self->m_bHeadersDone = true;
        }
    }
    return nBytes;
}

std::size_t CHttpResponse::OnBody(char* pData, std::size_t nSize, std::size_t nCount, void* pThis) {
    auto* self = static_cast<CHttpResponse*>(pThis);
    std::size_t nBytes = nSize * nCount;
    if (self->m_nPendingPos < self->m_Pending.size()) {
        // The reader has not taken the last buffer yet: hold the transfer until it does.
        self->m_bPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self->m_tLastReceived = Clock::now();
    self->m_nReceived += nBytes;
    const std::size_t nTotal = nBytes;
    // The bytes up to the bound still reach the reader; the first one past it ends the transfer.
    const std::uint64_t nRoomLeft = self->m_settings.nMaxBodyBytes - self->m_nBodyBytes;
    const bool bPastBound = nBytes > nRoomLeft;
    if (bPastBound)
        nBytes = static_cast<std::size_t>(nRoomLeft);
    self->m_nBodyBytes += nBytes;
    if (self->m_pDest && self->m_nGot < self->m_nRoom) {
        const std::size_t nTake = std::min(nBytes, self->m_nRoom - self->m_nGot);
        std::memcpy(self->m_pDest + self->m_nGot, pData, nTake);
        self->m_nGot += nTake;
        pData += nTake;
        nBytes -= nTake;
    }
    // No exception may cross libcurl's C frames: running out of memory here fails the transfer.
    try {
        self->m_Pending.assign(pData, pData + nBytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    self->m_nPendingPos = 0;
    if (bPastBound) {
        self->m_strBoundFailure =
            "body longer than " + std::to_string(self->m_settings.nMaxBodyBytes) + " bytes";
        return 0;
    }
    return nTotal;
}

CHttpResponse::CDestination::CDestination(CHttpResponse& response, char* pDest, std::size_t nRoom)
    : m_response(response) {
    m_response.m_pDest = pDest;
    m_response.m_nRoom = nRoom;
    m_response.m_nGot = 0;
}

CHttpResponse::CDestination::~CDestination() {
    m_response.m_pDest = nullptr;
    m_response.m_nRoom = 0;
}

std::size_t CHttpResponse::TakePending() {
    const std::size_t nTake = std::min(m_Pending.size() - m_nPendingPos, m_nRoom - m_nGot);
    if (nTake == 0)
        return 0;
    std::memcpy(m_pDest + m_nGot, m_Pending.data() + m_nPendingPos, nTake);
    m_nGot += nTake;
    m_nPendingPos += nTake;
    if (m_nPendingPos == m_Pending.size()) {
        m_Pending.clear();
        m_nPendingPos = 0;
    }
    return nTake;
}

std::size_t CHttpResponse::Fill(char* pDest, std::size_t nCapacity) {
    if (!m_pEasy || !m_bAdded || nCapacity == 0)
        return 0;
    const CDestination destination(*this, pDest, nCapacity);
    TakePending();
    if (m_Pending.empty() && m_bPaused) {
        // Resuming may hand over the held data at once, into the room that is left.
        m_bPaused = false;
        curl_easy_pause(m_pEasy, CURLPAUSE_CONT);
    }
    if (m_nGot > 0)
        return m_nGot;
    if (!m_bDone)
        Pump(&CHttpResponse::BodyReady);
    if (m_nGot > 0)
        return m_nGot;
    // A decoder inside libcurl may end the transfer as a success though the write callback
    // refused bytes past a bound, so the bound's own record decides too.
    if (m_nResult != CURLE_OK || !m_strBoundFailure.empty())
        ThrowTransferFailure();
    return 0;
}
