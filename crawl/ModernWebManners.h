#pragma once

#include "HostInterval.h"
#include "RobotsCache.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class CHttpSession;

// The modern web mode's manners towards servers: robots.txt is fetched once per origin and
// obeyed, and requests to one host wait for their turn. Any thread may ask.
class CModernWebManners {
public:
    // Robots.txt files are fetched through the session, which must outlive this object.
    explicit CModernWebManners(CHttpSession& session,
                               std::chrono::milliseconds interval = CHostInterval::DEFAULT_INTERVAL);

    // Applies to the turns taken from now on; turns already given out keep their time.
    void SetHostInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds GetHostInterval() const;

    // Whether the URL may be requested now: false when its origin's robots.txt refuses it or the
    // running flag drops while it waits for its host's turn; true once the turn has come.
    bool MayRequest(const std::string& strURL);

private:
    bool WaitForTurn(const std::string& strURL);
    CRobotsFetchResult FetchRobots(const std::string& strOrigin);
    CRobotsFetchResult ReadRobots(const std::string& strURL);
    std::shared_ptr<CHostInterval> Interval() const;

    CHttpSession& m_session;
    mutable std::mutex m_mutex;
    std::shared_ptr<CHostInterval> m_pInterval; // replaced whole, under m_mutex
    CRobotsCache m_robots;
};
