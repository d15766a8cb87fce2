#pragma once

#include <optional>
#include <string>

// Sets SSL_CERT_FILE (or clears it, given nothing) for the life of the object, and puts back what
// it was.
class CCertFileVariable {
public:
    explicit CCertFileVariable(const std::optional<std::string>& strFile);
    ~CCertFileVariable();
    CCertFileVariable(const CCertFileVariable&) = delete;
    CCertFileVariable& operator=(const CCertFileVariable&) = delete;

private:
    static void Set(const std::optional<std::string>& strFile);

    std::optional<std::string> m_strOld;
};
