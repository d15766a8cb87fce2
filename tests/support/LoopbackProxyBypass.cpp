/*
 * Overwrites both spellings of the variable and restores each from its own saved value, since the
 * two may have differed before.
 */
#include "LoopbackProxyBypass.h"

#include <cstdlib>

namespace {

std::optional<std::string> Swap(const char* pszName, const char* pszValue) {
    std::optional<std::string> strOld;
    if (const char* pszOld = std::getenv(pszName))
        strOld = pszOld;
    ::setenv(pszName, pszValue, 1);
    return strOld;
}

// An empty optional means the variable did not exist, which differs from existing with an empty
// value.
void Restore(const char* pszName, const std::optional<std::string>& strOld) {
    if (strOld)
        ::setenv(pszName, strOld->c_str(), 1);
    else
        ::unsetenv(pszName);
}

} // namespace

CLoopbackProxyBypass::CLoopbackProxyBypass()
    : m_strOldLower(Swap("no_proxy", "127.0.0.1")), m_strOldUpper(Swap("NO_PROXY", "127.0.0.1")) {}

CLoopbackProxyBypass::~CLoopbackProxyBypass() {
    Restore("no_proxy", m_strOldLower);
    Restore("NO_PROXY", m_strOldUpper);
}
