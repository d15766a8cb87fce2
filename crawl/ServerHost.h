#pragma once

#include <string>

// The host of an authority as ParseURL gives it, lower-cased and without the port; an IPv6
// address keeps its brackets.
inline std::string ServerHost(const std::string& strServer) {
    std::string strHost = !strServer.empty() && strServer[0] == '['
                              ? strServer.substr(0, strServer.find(']') + 1)
                              : strServer.substr(0, strServer.find(':'));
    for (char& c : strHost)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return strHost;
}
