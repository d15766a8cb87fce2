#pragma once

#include <string>

// What fetching an origin's /robots.txt gave: an answer with its status and the first bytes of
// its body, or no answer at all (no connection, a certificate that failed verification, a
// time-out).
struct CRobotsFetchResult {
    bool bAnswered = false;
    int nStatus = 0;
    std::string strBody;

    static CRobotsFetchResult Answer(int nStatus, std::string strBody = {}) {
        CRobotsFetchResult result;
        result.bAnswered = true;
        result.nStatus = nStatus;
        result.strBody = std::move(strBody);
        return result;
    }
    static CRobotsFetchResult Unreachable() { return {}; }
};
