#include "ModernWebManners.h"

#include "HttpRedirectFollower.h"
#include "HttpSession.h"
#include "SharedGlobals.h"
#include "TransferError.h"

#include <exception>

namespace {

// A robots.txt fetch cut short by switching the program off: no answer to keep for the run,
// so the cache forgets the origin and a later ask fetches again.
struct CFetchCancelled : std::exception {
    const char* what() const noexcept override { return "robots.txt fetch cancelled"; }
};

} // namespace

CModernWebManners::CModernWebManners(CHttpSession& session, std::chrono::milliseconds interval)
    : m_session(session), m_pInterval(std::make_shared<CHostInterval>(interval)),
      m_robots([this](const std::string& strOrigin) { return FetchRobots(strOrigin); }) {}

void CModernWebManners::SetHostInterval(std::chrono::milliseconds interval) {
    auto pInterval = std::make_shared<CHostInterval>(interval);
    std::lock_guard lock(m_mutex);
    m_pInterval = std::move(pInterval);
}

std::chrono::milliseconds CModernWebManners::GetHostInterval() const {
    return Interval()->GetInterval();
}

std::shared_ptr<CHostInterval> CModernWebManners::Interval() const {
    std::lock_guard lock(m_mutex);
    return m_pInterval;
}

bool CModernWebManners::MayRequest(const std::string& strURL) {
    try {
        if (!m_robots.IsAllowed(strURL))
            return false;
    } catch (const CFetchCancelled&) {
        return false;
    }
    return WaitForTurn(strURL);
}

bool CModernWebManners::WaitForTurn(const std::string& strURL) {
    // Held by copy, so that a new interval may replace this one while the wait goes on.
    const std::shared_ptr<CHostInterval> pInterval = Interval();
    const std::string strHost = CHostInterval::HostOf(strURL);
    return !strHost.empty() && pInterval->WaitForTurn(strHost, g_bRunning);
}

// The fetch and every redirect it follows wait for their host's turn like any other request;
// robots.txt itself is never subject to robots.txt.
CRobotsFetchResult CModernWebManners::FetchRobots(const std::string& strOrigin) {
    const std::string strURL = strOrigin + "/robots.txt";
    if (!WaitForTurn(strURL))
        throw CFetchCancelled();
    try {
        return ReadRobots(strURL);
    } catch (const CTransferError&) {
        if (!g_bRunning.load(std::memory_order_acquire))
            throw CFetchCancelled();
        throw;
    }
}

CRobotsFetchResult CModernWebManners::ReadRobots(const std::string& strURL) {
    const CHttpRedirectFollower follower(m_session,
                                         [this](const std::string& strNext) { return WaitForTurn(strNext); });
    const CHttpRedirectFollower::CResult result = follower.Open(strURL);
    // One byte past the bound, so that the rules know whether their last line was cut.
    std::string strBody(CRobotsRules::MAX_READ_BYTES + 1, '\0');
    std::size_t nGot = 0;
    while (nGot < strBody.size()) {
        const std::size_t n = result.pResponse->Read(strBody.data() + nGot, strBody.size() - nGot);
        if (n == 0)
            break;
        nGot += n;
    }
    strBody.resize(nGot);
    return CRobotsFetchResult::Answer(result.pResponse->GetStatusCode(), std::move(strBody));
}
