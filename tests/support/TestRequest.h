#pragma once

#include <chrono>
#include <string>
#include <vector>

// One request as the test server received it.
struct CTestRequest {
    std::string strRequestLine;                      // e.g. "GET /a.html HTTP/1.1"
    std::vector<std::string> headers;                // raw header lines, without their line ends
    int nConnection = 0;                             // which connection it came on, counted from 1
    std::chrono::steady_clock::time_point tReceived; // when its head had arrived

    // The request target: the second word of the request line.
    std::string Target() const;
    // The value of the first header of that name (any letter case), or empty.
    std::string Header(const std::string& strName) const;
};
