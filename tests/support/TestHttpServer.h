#pragma once

#include "TestRequest.h"
#include "TestRoute.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTestCertificates;
struct ssl_ctx_st;

// A small HTTP/1.1 server for tests and benchmarks, on 127.0.0.1 with a port the system
// picks. It answers from canned routes (404 for any other target), keeps connections alive,
// plays faults, and records every request it receives. Given certificates, it speaks TLS.
class CTestHttpServer {
public:
    CTestHttpServer();
    // An HTTPS server showing the certificate and key of `certificates`, which are read here.
    explicit CTestHttpServer(const CTestCertificates& certificates);
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    // Closes every connection, wakes held answers and joins all threads.
    void Stop();

    std::uint16_t GetPort() const { return m_nPort; }
    // "127.0.0.1:PORT"
    std::string GetServer() const;
    // "http://127.0.0.1:PORT" (https in TLS mode) followed by the target.
    std::string GetURL(const std::string& strTarget) const;

    // Routes are matched on the request target exactly as received.
    void SetRoute(const std::string& strTarget, CTestRoute route);
    void SetPage(const std::string& strTarget, std::string strBody);

    std::vector<CTestRequest> GetRequests() const;
    std::size_t GetRequestCount() const;
    int GetConnectionCount() const;
    // Waits until at least n requests have arrived; false on time-out.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    struct CConnection {
        std::thread thread;
        std::atomic<bool> bFinished{false};
    };

    void Listen();
    void AcceptLoop();
    // Serves one connection, over TLS when the server speaks it.
    void ServeConnection(int fd, int nConnection);
    // Some bytes from the client: how many, 0 when it has gone or failed, -1 when nothing came
    // within one poll period.
    long ReceiveSome(int fd, char* pBuffer, std::size_t nSize);
    void Serve(int fd, int nConnection);
    bool ReadRequest(int fd, std::string& strBuffer, std::string& strHead);
    bool Answer(int fd, const CTestRoute& route);
    bool SendAll(int fd, const char* pData, std::size_t nSize);
    bool SendBody(int fd, bool bChunked, const char* pData, std::size_t nSize);
    bool SendEndlessLine(int fd, bool bChunked);
    // The data nPieceSize bytes at a time, pieceDelay apart.
    bool SendPaced(int fd, const CTestRoute& route, const std::string& strData);
    // next(0), next(1), ... until the server stops or the client goes; nPieceSize of them
    // between pauses of pieceDelay (none when it is 0).
    bool SendRepeated(int fd, const CTestRoute& route, const std::function<std::string(std::size_t)>& next);
    void HoldUntilStopped();
    // One chunk of the chunked coding holding the data; empty data gives nothing.
    static std::string Chunked(const std::string& strData);
    // Sleeps for the delay or until the server stops; false when it stops.
    bool Pause(std::chrono::milliseconds delay);
    void ReapFinished();

    ssl_ctx_st* m_pTlsContext = nullptr;
    bool m_bTls = false;
    int m_listenFd = -1;
    std::uint16_t m_nPort = 0;
    std::atomic<bool> m_bStopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::map<std::string, CTestRoute> m_Routes;
    std::vector<CTestRequest> m_Requests;
    int m_nConnections = 0;
    std::list<std::unique_ptr<CConnection>> m_Connections;
};
