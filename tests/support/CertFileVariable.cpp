/*
 * Keeps the old value before overwriting it; a variable that was unset is held as nullopt, so the
 * destructor unsets it again.
 */
#include "CertFileVariable.h"

#include <cstdlib>

CCertFileVariable::CCertFileVariable(const std::optional<std::string>& strFile) {
    if (const char* pszOld = std::getenv("SSL_CERT_FILE"))
        m_strOld = pszOld;
    Set(strFile);
}

CCertFileVariable::~CCertFileVariable() {
    Set(m_strOld);
}

void CCertFileVariable::Set(const std::optional<std::string>& strFile) {
    if (strFile)
        ::setenv("SSL_CERT_FILE", strFile->c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
}
