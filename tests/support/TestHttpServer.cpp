/*
 * Serves canned answers over HTTP or TLS on a loopback port, with faults a test can choose per
 * route. One thread accepts, and each connection gets its own thread, which loops through
 * ReadRequest, a route lookup and Answer. Routes, the request log and the connection list are
 * shared under m_mutex, and m_cv announces both new requests and the stop. Socket waits are cut
 * into short polls and pauses wait on m_cv, so that Stop can join the threads even while a fault
 * holds a connection open.
 */
#include "TestHttpServer.h"

#include "TestCertificates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

namespace {

// How often blocked waits look at the stop flag.
constexpr int kPollMilliseconds = 20;
// Bytes of a request's head the server is willing to hold.
constexpr std::size_t kMaxRequestHead = 1u << 20;

const char* ReasonPhrase(int nStatus) {
    switch (nStatus) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Takes lines ending in CRLF or a bare LF and leaves out empty ones. "GET / HTTP/1.1\r\nHost: a"
// gives two lines; the last needs no line end.
std::vector<std::string> SplitHead(const std::string& strHead) {
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strHead.size()) {
        std::size_t nEnd = strHead.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strHead.size();
        std::string strLine = strHead.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty())
            lines.push_back(std::move(strLine));
        nStart = nEnd + 1;
    }
    return lines;
}

// The TLS session of the connection this thread serves; each connection has a thread of its own.
thread_local SSL* t_pTls = nullptr;

// Waits for what OpenSSL asked for; false unless it asked to read or write.
bool WaitForTls(int fd, int nError) {
    // Other errors mean the session has ended or failed. A poll that merely times out still
    // returns true, so the caller goes round again and can look at the stop flag.
    if (nError != SSL_ERROR_WANT_READ && nError != SSL_ERROR_WANT_WRITE)
        return false;
    pollfd pfd{fd, static_cast<short>(nError == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    ::poll(&pfd, 1, kPollMilliseconds);
    return true;
}

} // namespace

CTestHttpServer::CTestHttpServer() {
    Listen();
}

// The certificate is loaded before the port opens, so a bad file fails without a thread running.
// The destructor does not run if this constructor throws, hence the two explicit frees;
// SSL_CTX_free accepts null.
CTestHttpServer::CTestHttpServer(const CTestCertificates& certificates) {
    m_pTlsContext = SSL_CTX_new(TLS_server_method());
    if (!m_pTlsContext ||
        SSL_CTX_use_certificate_chain_file(m_pTlsContext, certificates.GetCertificateFile().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_pTlsContext, certificates.GetKeyFile().c_str(), SSL_FILETYPE_PEM) !=
            1) {
        SSL_CTX_free(m_pTlsContext);
        throw std::runtime_error("cannot load the test server's certificate");
    }
    m_bTls = true;
    // Partial writes let SSL_write return after part of a large buffer, so SendAll can advance and
    // check the stop flag in between.
    SSL_CTX_set_mode(m_pTlsContext, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    try {
        Listen();
    } catch (...) {
        SSL_CTX_free(m_pTlsContext);
        throw;
    }
}

void CTestHttpServer::Listen() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    const int nOne = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose a free port, which getsockname reads back below; servers
    // running side by side therefore do not collide.
    address.sin_port = 0;
    socklen_t nLength = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 64) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        // Saved first because close may change errno.
        const int nError = errno;
        ::close(m_listenFd);
        throw std::system_error(nError, std::generic_category(), "bind");
    }
    m_nPort = ntohs(address.sin_port);
    // Started last, when the socket is listening and m_nPort is set, because the new thread uses
    // the socket at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CTestHttpServer::~CTestHttpServer() {
    Stop();
}

// The order matters: set the flag, wake the sleepers, join the accept thread so that no connection
// can be added, join the connections, and only then close the socket and free the TLS context they
// use. A second call finds nothing left to join or close.
void CTestHttpServer::Stop() {
    {
        // The flag is atomic, yet it is set under the mutex so that a thread in Pause cannot test
        // it, miss the notification and then sleep for its full delay.
        std::lock_guard lock(m_mutex);
        m_bStopping.store(true);
    }
    m_cv.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The list is moved out and joined without the lock, because a connection thread may need
    // m_mutex to finish its current request; joining under the lock could deadlock.
    std::list<std::unique_ptr<CConnection>> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_Connections);
    }
    for (auto& pConnection : connections)
        pConnection->thread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    SSL_CTX_free(m_pTlsContext);
    m_pTlsContext = nullptr;
}

std::string CTestHttpServer::GetServer() const {
    return "127.0.0.1:" + std::to_string(m_nPort);
}

std::string CTestHttpServer::GetURL(const std::string& strTarget) const {
    return (m_bTls ? "https://" : "http://") + GetServer() + strTarget;
}

// Routes can change while the server runs. An answer already under way keeps the copy that Serve
// took, and the next request for the target gets the new route.
void CTestHttpServer::SetRoute(const std::string& strTarget, CTestRoute route) {
    std::lock_guard lock(m_mutex);
    m_Routes[strTarget] = std::move(route);
}

void CTestHttpServer::SetPage(const std::string& strTarget, std::string strBody) {
    SetRoute(strTarget, CTestRoute::Page(std::move(strBody)));
}

std::vector<CTestRequest> CTestHttpServer::GetRequests() const {
    std::lock_guard lock(m_mutex);
    return m_Requests;
}

std::size_t CTestHttpServer::GetRequestCount() const {
    std::lock_guard lock(m_mutex);
    return m_Requests.size();
}

int CTestHttpServer::GetConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_nConnections;
}

// n counts all the requests logged so far, not those arriving after the call. Returns false if the
// timeout passes first.
bool CTestHttpServer::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return m_Requests.size() >= n; });
}

// Joins threads that have set bFinished, so a long test does not gather dead ones. It runs when a
// new connection is accepted; those finishing after the last accept wait for Stop.
void CTestHttpServer::ReapFinished() {
    std::list<std::unique_ptr<CConnection>> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_Connections.begin(); it != m_Connections.end();) {
            // Taken before the splice, after which the node belongs to the other list and its
            // successor is no longer the next one here.
            auto next = std::next(it);
            if ((*it)->bFinished.load())
                finished.splice(finished.end(), m_Connections, it);
            it = next;
        }
    }
    for (auto& pConnection : finished)
        pConnection->thread.join();
}

void CTestHttpServer::AcceptLoop() {
    while (!m_bStopping.load()) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        if (::poll(&pfd, 1, kPollMilliseconds) <= 0)
            continue;
        // A client may have gone between poll and accept4; a failure just returns to the loop.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Answers go out as soon as they are written, not after the client's delayed ACK.
        const int nOne = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
        ReapFinished();
        auto pConnection = std::make_unique<CConnection>();
        // The thread gets the raw pointer because ownership moves into the list. The object itself
        // stays in place, so the pointer holds until the thread has been joined.
        CConnection* pRaw = pConnection.get();
        std::lock_guard lock(m_mutex);
        const int nConnection = ++m_nConnections;
        pRaw->thread = std::thread([this, fd, nConnection, pRaw] {
            ServeConnection(fd, nConnection);
            ::close(fd);
            // Must be the thread's last act on the object: once the flag is seen, ReapFinished
            // joins the thread and destroys the object.
            pRaw->bFinished.store(true);
        });
        m_Connections.push_back(std::move(pConnection));
    }
}

// A plain connection goes straight to Serve. For TLS, the socket is made non-blocking so that
// OpenSSL returns WANT_READ or WANT_WRITE instead of blocking, which lets the handshake, reads and
// writes notice a stop.
void CTestHttpServer::ServeConnection(int fd, int nConnection) {
    if (!m_pTlsContext) {
        Serve(fd, nConnection);
        return;
    }
    // OpenSSL writes without MSG_NOSIGNAL: a client that has gone must not kill the test. The
    // signal is aimed at this thread, so blocking it here is enough.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    SSL* pTls = SSL_new(m_pTlsContext);
    if (!pTls)
        return;
    SSL_set_fd(pTls, fd);
    for (;;) {
        const int nResult = SSL_accept(pTls);
        if (nResult == 1) {
            // Set only after the handshake; from here ReceiveSome and SendAll on this thread go
            // through TLS. It is cleared before SSL_free so that it cannot point to a freed
            // session.
            t_pTls = pTls;
            Serve(fd, nConnection);
            SSL_shutdown(pTls);
            t_pTls = nullptr;
            break;
        }
        // A client that does not trust the certificate ends the handshake here.
        if (m_bStopping.load() || !WaitForTls(fd, SSL_get_error(pTls, nResult)))
            break;
    }
    SSL_free(pTls);
}

// Returns the number of bytes read, -1 when nothing has come yet and the caller should try again,
// or 0 when the connection has ended or failed.
long CTestHttpServer::ReceiveSome(int fd, char* pBuffer, std::size_t nSize) {
    if (t_pTls) {
        // SSL_read is tried before polling, since OpenSSL may already hold decrypted bytes that a
        // poll on the socket would not show. The cap keeps the size within int.
        const int nRead = SSL_read(t_pTls, pBuffer, static_cast<int>(std::min<std::size_t>(nSize, 1u << 30)));
        if (nRead > 0)
            return nRead;
        return WaitForTls(fd, SSL_get_error(t_pTls, nRead)) ? -1 : 0;
    }
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, kPollMilliseconds) <= 0)
        return -1;
    const ssize_t nRead = ::recv(fd, pBuffer, nSize, 0);
    return nRead > 0 ? static_cast<long>(nRead) : 0;
}

// Takes one head out of strBuffer and leaves the rest for the next call, so pipelined requests
// work. From "GET /a HTTP/1.1\r\n\r\nGET /b" it takes 15 bytes as the head, drops 4 more and keeps
// "GET /b". Bytes after a head are read as the next request, whatever they are.
bool CTestHttpServer::ReadRequest(int fd, std::string& strBuffer, std::string& strHead) {
    for (;;) {
        std::size_t nEnd = strBuffer.find("\r\n\r\n");
        std::size_t nSkip = 4;
        if (nEnd == std::string::npos) {
            nEnd = strBuffer.find("\n\n");
            nSkip = 2;
        }
        if (nEnd != std::string::npos) {
            strHead = strBuffer.substr(0, nEnd);
            strBuffer.erase(0, nEnd + nSkip);
            return true;
        }
        // Checked only after the search, so a head that is already complete is served even during
        // a stop.
        if (strBuffer.size() > kMaxRequestHead || m_bStopping.load())
            return false;
        char buffer[4096];
        const long nRead = ReceiveSome(fd, buffer, sizeof buffer);
        if (nRead < 0)
            continue;
        if (nRead == 0)
            return false;
        strBuffer.append(buffer, static_cast<std::size_t>(nRead));
    }
}

void CTestHttpServer::Serve(int fd, int nConnection) {
    std::string strBuffer;
    std::string strHead;
    while (ReadRequest(fd, strBuffer, strHead)) {
        std::vector<std::string> lines = SplitHead(strHead);
        if (lines.empty())
            return;
        CTestRequest request;
        request.strRequestLine = lines.front();
        request.headers.assign(lines.begin() + 1, lines.end());
        request.nConnection = nConnection;
        request.tReceived = std::chrono::steady_clock::now();
        CTestRoute route = CTestRoute::Status(404, "<HTML>Not Found</HTML>\n");
        {
            // The route is copied and the request logged under one lock; the answer is then sent
            // without it, so a slow or held route does not block other connections.
            std::lock_guard lock(m_mutex);
            auto it = m_Routes.find(request.Target());
            if (it != m_Routes.end())
                route = it->second;
            m_Requests.push_back(request);
        }
        // Comes before the answer, so WaitForRequests returns even when the route holds and sends
        // nothing.
        m_cv.notify_all();
        std::string strConnection = request.Header("Connection");
        std::transform(strConnection.begin(), strConnection.end(), strConnection.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!Answer(fd, route) || strConnection == "close" || request.strRequestLine.ends_with("HTTP/1.0"))
            return;
    }
}

// Returns true when the connection may carry another request. The first switch deals with faults
// that replace the whole response; the others share the ordinary head built below it and differ in
// how the body is sent.
bool CTestHttpServer::Answer(int fd, const CTestRoute& route) {
    switch (route.nFault) {
    case CTestRoute::FAULT_HOLD:
        HoldUntilStopped();
        return false;
    case CTestRoute::FAULT_RAW:
        return SendAll(fd, route.strBody.data(), route.strBody.size());
    case CTestRoute::FAULT_RAW_THEN_HOLD:
        if (SendAll(fd, route.strBody.data(), route.strBody.size()))
            HoldUntilStopped();
        return false;
    // Sends interim answers without a final one until the client leaves or the server stops.
    case CTestRoute::FAULT_INTERIM_FLOOD:
        return SendRepeated(fd, route,
                            [](std::size_t) { return std::string("HTTP/1.1 100 Continue\r\n\r\n"); });
    case CTestRoute::FAULT_ENDLESS_HEADERS: {
        const std::string strStatus = "HTTP/1.1 200 OK\r\n";
        return SendAll(fd, strStatus.data(), strStatus.size()) && SendRepeated(fd, route, [](std::size_t n) {
                   return "X-Filler-" + std::to_string(n) + ": " + std::string(64, 'f') + "\r\n";
               });
    }
    default:
        break;
    }

    std::string strHead =
        "HTTP/1.1 " + std::to_string(route.nStatus) + " " + ReasonPhrase(route.nStatus) + "\r\n";
    // An endless body has no length to announce, so it is framed by chunks or by the connection's
    // end.
    const bool bEndless =
        route.nFault == CTestRoute::FAULT_ENDLESS_LINE || route.nFault == CTestRoute::FAULT_ENDLESS_LINES;
    // Trailers exist only in chunked encoding, so this fault turns it on whatever the route says.
    const bool bChunked = route.bChunked || route.nFault == CTestRoute::FAULT_ENDLESS_TRAILERS;
    if (bChunked)
        strHead += "Transfer-Encoding: chunked\r\n";
    else if (bEndless)
        strHead += "Connection: close\r\n";
    else
        strHead += "Content-Length: " + std::to_string(route.strBody.size()) + "\r\n";
    strHead += "Content-Type: text/html\r\n";
    for (const std::string& strHeader : route.headers)
        strHead += strHeader + "\r\n";
    strHead += "\r\n";
    if (route.nFault == CTestRoute::FAULT_NONE && !bChunked) {
        strHead += route.strBody;
        return SendAll(fd, strHead.data(), strHead.size());
    }
    // Paces the head as well as the body, whereas FAULT_SLOW sends the head at once and delays
    // only between body pieces.
    if (route.nFault == CTestRoute::FAULT_TRICKLE) {
        const std::string strAnswer =
            strHead + (bChunked ? Chunked(route.strBody) + "0\r\n\r\n" : route.strBody);
        return SendPaced(fd, route, strAnswer);
    }
    if (!SendAll(fd, strHead.data(), strHead.size()))
        return false;
    if (route.nFault == CTestRoute::FAULT_ENDLESS_LINE)
        return SendEndlessLine(fd, bChunked);
    if (route.nFault == CTestRoute::FAULT_ENDLESS_LINES) {
        return SendRepeated(fd, route, [bChunked](std::size_t n) {
            const std::string strLine = "<A HREF=\"/p" + std::to_string(n) + ".html\">link</A>\n";
            return bChunked ? Chunked(strLine) : strLine;
        });
    }

    const char* pBody = route.strBody.data();
    const std::size_t nBody = route.strBody.size();
    switch (route.nFault) {
    case CTestRoute::FAULT_CUT:
    case CTestRoute::FAULT_STALL: {
        // The head still promises the whole body. With 250 bytes and nFaultAfter 100, it says
        // Content-Length: 250 and 100 bytes follow. A larger nFaultAfter sends them all, but a
        // chunked body still lacks its closing chunk.
        const std::size_t nSent = std::min(route.nFaultAfter, nBody);
        if (!SendBody(fd, bChunked, pBody, nSent))
            return false;
        if (route.nFault == CTestRoute::FAULT_STALL) {
            HoldUntilStopped();
        } else {
            ::shutdown(fd, SHUT_WR);
        }
        return false;
    }
    case CTestRoute::FAULT_ENDLESS_TRAILERS:
        // The zero-size chunk ends the data and opens the trailers; the empty line that would
        // close them is not sent.
        return SendBody(fd, bChunked, pBody, nBody) && SendAll(fd, "0\r\n", 3) &&
               SendRepeated(fd, route, [](std::size_t n) {
                   return "X-Trailer-" + std::to_string(n) + ": " + std::string(64, 't') + "\r\n";
               });
    case CTestRoute::FAULT_SLOW:
        // With nPieceSize 1000, a body of 2500 bytes goes out as 1000, 1000 and 500, with a pause
        // before the second and third.
        for (std::size_t nPos = 0; nPos < nBody; nPos += route.nPieceSize) {
            if (nPos > 0 && !Pause(route.pieceDelay))
                return false;
            if (!SendBody(fd, bChunked, pBody + nPos, std::min(route.nPieceSize, nBody - nPos)))
                return false;
        }
        break;
    default:
        if (!SendBody(fd, bChunked, pBody, nBody))
            return false;
        break;
    }
    // SendBody leaves out the closing chunk, so it is added once here, after the normal and slow
    // bodies alike.
    if (bChunked)
        return SendAll(fd, "0\r\n\r\n", 5);
    return true;
}

// Empty data gives an empty string, because a chunk of size zero would end the body. "abc" becomes
// "3\r\nabc\r\n"; sizes are in hexadecimal.
std::string CTestHttpServer::Chunked(const std::string& strData) {
    if (strData.empty())
        return {};
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", strData.size());
    return size + strData + "\r\n";
}

bool CTestHttpServer::SendPaced(int fd, const CTestRoute& route, const std::string& strData) {
    // At least one byte per piece, or a size of zero would keep the loop from advancing.
    const std::size_t nPiece = std::max<std::size_t>(route.nPieceSize, 1);
    for (std::size_t nPos = 0; nPos < strData.size(); nPos += nPiece) {
        if (nPos > 0 && !Pause(route.pieceDelay))
            return false;
        if (!SendAll(fd, strData.data() + nPos, std::min(nPiece, strData.size() - nPos)))
            return false;
    }
    return true;
}

// Returns false on every path, since the response is left unfinished and the connection cannot be
// reused. nPieceSize counts pieces here, not bytes: 10 means a pause after every ten, if
// pieceDelay is above zero.
bool CTestHttpServer::SendRepeated(int fd, const CTestRoute& route,
                                   const std::function<std::string(std::size_t)>& next) {
    const std::size_t nPerPause = std::max<std::size_t>(route.nPieceSize, 1);
    for (std::size_t n = 0; !m_bStopping.load(); ++n) {
        if (n > 0 && n % nPerPause == 0 && route.pieceDelay.count() > 0 && !Pause(route.pieceDelay))
            return false;
        const std::string strPiece = next(n);
        if (!SendAll(fd, strPiece.data(), strPiece.size()))
            return false;
    }
    return false;
}

void CTestHttpServer::HoldUntilStopped() {
    // Pause returns false only on a stop, which wakes it at once; the hour is just how often the
    // wait is renewed.
    while (Pause(std::chrono::hours(1))) {
    }
}

// Writes the data without the closing chunk, so a caller can send a body in several calls. In
// chunked form, 2500 bytes become chunks of 3e8, 3e8 and 1f4.
bool CTestHttpServer::SendBody(int fd, bool bChunked, const char* pData, std::size_t nSize) {
    if (!bChunked || nSize == 0)
        return SendAll(fd, pData, nSize);
    // Small chunks, so that chunk edges fall everywhere in the client's buffers.
    constexpr std::size_t kChunk = 1000;
    for (std::size_t nPos = 0; nPos < nSize; nPos += kChunk) {
        const std::size_t nTake = std::min(kChunk, nSize - nPos);
        char size[32];
        const int nLength = std::snprintf(size, sizeof size, "%zx\r\n", nTake);
        if (!SendAll(fd, size, static_cast<std::size_t>(nLength)) || !SendAll(fd, pData + nPos, nTake) ||
            !SendAll(fd, "\r\n", 2))
            return false;
    }
    return true;
}

bool CTestHttpServer::SendEndlessLine(int fd, bool bChunked) {
    const std::string strBlock(65536, 'x');
    CTestRoute route;
    route.bChunked = bChunked;
    while (!m_bStopping.load()) {
        if (!SendBody(fd, bChunked, strBlock.data(), strBlock.size()))
            return false;
    }
    return false;
}

// Returns true only when every byte has been handed over. False means a stop, a broken connection
// or a failed write, after which callers give up the connection.
bool CTestHttpServer::SendAll(int fd, const char* pData, std::size_t nSize) {
    while (nSize > 0) {
        if (m_bStopping.load())
            return false;
        if (t_pTls) {
            const int nSent =
                SSL_write(t_pTls, pData, static_cast<int>(std::min<std::size_t>(nSize, 1u << 30)));
            if (nSent > 0) {
                pData += nSent;
                nSize -= static_cast<std::size_t>(nSent);
            } else if (!WaitForTls(fd, SSL_get_error(t_pTls, nSent))) {
                return false;
            }
            continue;
        }
        pollfd pfd{fd, POLLOUT, 0};
        const int nReady = ::poll(&pfd, 1, kPollMilliseconds);
        if (nReady == 0)
            continue;
        if (nReady < 0 || (pfd.revents & (POLLERR | POLLHUP)))
            return false;
        // MSG_DONTWAIT sends what fits and returns, so a client that stops reading cannot block
        // the thread beyond the stop flag's reach. MSG_NOSIGNAL turns a vanished client into an
        // error instead of SIGPIPE.
        const ssize_t nSent = ::send(fd, pData, nSize, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nSent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        pData += nSent;
        nSize -= static_cast<std::size_t>(nSent);
    }
    return true;
}

// True when the whole delay has passed, false as soon as the server is stopping. New requests
// notify the same m_cv, but the predicate sends the thread back to waiting for the time that
// remains.
bool CTestHttpServer::Pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_mutex);
    return !m_cv.wait_for(lock, delay, [this] { return m_bStopping.load(); });
}
