#pragma once

#include <optional>
#include <string>

// While it lives, requests to the loopback test server go there directly whatever proxy the
// environment names: sets no_proxy and NO_PROXY to 127.0.0.1, and puts back what they were.
class CLoopbackProxyBypass {
public:
    CLoopbackProxyBypass();
    ~CLoopbackProxyBypass();
    CLoopbackProxyBypass(const CLoopbackProxyBypass&) = delete;
    CLoopbackProxyBypass& operator=(const CLoopbackProxyBypass&) = delete;

private:
    std::optional<std::string> m_strOldLower;
    std::optional<std::string> m_strOldUpper;
};
