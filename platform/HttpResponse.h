#pragma once

#include "BufferedLineReader.h"
#include "HttpSettings.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CHttpThreadHandles;

// One GET in flight. The body is pulled from the network only as the reader asks for it:
// libcurl's transfer is paused while a received buffer waits, so memory stays at the
// reader's buffer and one network buffer whatever the size of the body. A bound of the
// settings that is passed fails the transfer with a CTransferError that names it, from Begin or
// from the read that would go past it. A response is used and closed on the thread that opened
// it.
class CHttpResponse : public CBufferedLineReader {
public:
    // Prepares the request; Begin sends it.
    CHttpResponse(const std::string& strURL, const CHttpSettings& settings,
                  const std::atomic<bool>& bRunning);
    ~CHttpResponse() override;
    CHttpResponse(const CHttpResponse&) = delete;
    CHttpResponse& operator=(const CHttpResponse&) = delete;

    // Sends the request and returns once the status line and the headers have arrived.
    // Throws CTransferError when that fails, times out or the running flag goes false.
    void Begin();

    int GetStatusCode() const { return m_nStatusCode; }
    // Where a Location header points, resolved against the request's URL; empty when the
    // answer has none.
    const std::string& GetRedirectURL() const { return m_strRedirectURL; }

    // Releases the request; a body not read to its end closes the connection.
    void Close();

protected:
    std::size_t Fill(char* pDest, std::size_t nCapacity) override;

private:
    using Clock = std::chrono::steady_clock;

    static std::size_t OnHeader(char* pData, std::size_t nSize, std::size_t nCount, void* pThis);
    static std::size_t OnBody(char* pData, std::size_t nSize, std::size_t nCount, void* pThis);

    // Sets up the easy handle; throws CTransferError when libcurl refuses an option.
    void SetOptions(const std::string& strURL);
    bool HeadersReady() const { return m_bHeadersDone; }
    bool BodyReady() const { return m_nGot > 0; }
    // Drives the transfer until `ready` holds or the transfer is over.
    void Pump(bool (CHttpResponse::*ready)() const);
    void CollectDone();
    std::size_t TakePending();
    // Throws when the server has been silent or slow for too long while the reader waited.
    void CheckWaitBounds(Clock::time_point tNow, Clock::time_point tWaitStart);
    [[noreturn]] void ThrowTransferFailure() const;
    // Traces why a TLS handshake or certificate check failed, with the server's URL.
    void TraceTlsFailure() const;
    [[noreturn]] static void FailOnBound(const std::string& strReason);

    CHttpThreadHandles& m_handles;
    CHttpSettings m_settings;
    const std::atomic<bool>& m_bRunning;
    void* m_pEasy = nullptr;  // libcurl easy handle
    void* m_pMulti = nullptr; // libcurl multi handle
    bool m_bOwnMulti = false;
    bool m_bAdded = false;

    std::string m_strURL;
    int m_nStatusCode = 0;
    std::string m_strRedirectURL;
    bool m_bHeadersDone = false;
    bool m_bDone = false;
    int m_nResult = 0; // libcurl result of the finished transfer
    bool m_bPaused = false;
    Clock::time_point m_tBegin;
    Clock::time_point m_tLastReceived;
    // Bytes of headers and body received, of body accepted and of header and trailer lines.
    std::uint64_t m_nReceived = 0;
    std::uint64_t m_nBodyBytes = 0;
    std::uint64_t m_nHeaderBytes = 0;
    // Time spent waiting for the server, summed over the waits, and where in it and at which
    // byte count the current low-speed span began.
    Clock::duration m_waited{};
    Clock::duration m_lowSpeedStart{};
    std::uint64_t m_nLowSpeedBytes = 0;
    // Why a callback stopped the transfer, when a bound did.
    std::string m_strBoundFailure;
    // libcurl's own words on why the transfer failed.
    std::vector<char> m_ErrorText;

    // Points the body callback at a destination for as long as it lives.
    struct CDestination {
        CDestination(CHttpResponse& response, char* pDest, std::size_t nRoom);
        ~CDestination();
        CDestination(const CDestination&) = delete;
        CDestination& operator=(const CDestination&) = delete;
        CHttpResponse& m_response;
    };

    // Where the body callback writes while Begin or Fill waits, and how much it wrote.
    char* m_pDest = nullptr;
    std::size_t m_nRoom = 0;
    std::size_t m_nGot = 0;
    // What arrived beyond the reader's room: at most one libcurl write.
    std::vector<char> m_Pending;
    std::size_t m_nPendingPos = 0;
};
