#pragma once

#include <chrono>
#include <string>

// How the HTTP layer talks to servers; one set per session.
struct CHttpSettings {
    std::string strUserAgent = "Kelvane";
    std::chrono::milliseconds connectTimeout{30000};
    // A transfer that receives nothing for this long while the reader waits fails.
    std::chrono::milliseconds receiveTimeout{60000};
};
