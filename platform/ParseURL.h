#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Service types of an absolute URL; HTTP keeps the value 3 that the crawler tests for.
enum EServiceType : int {
    SERVICE_UNKNOWN = 0,
    SERVICE_FTP = 1,
    SERVICE_GOPHER = 2,
    SERVICE_HTTP = 3,
    SERVICE_FILE = 4,
    SERVICE_HTTPS = 5,
};

struct CParsedURL {
    EServiceType nServiceType = SERVICE_UNKNOWN;
    std::string strServer; // as written, with ":port" when a port was written
    std::string strObject; // path, query and fragment; "/" at least for URLs with an authority
    std::uint16_t nPort = 0;
};

// The same split as views into the text, for callers that only look: no copy is made.
struct CURLParts {
    EServiceType nServiceType = SERVICE_UNKNOWN;
    std::string_view server; // as in CParsedURL
    // As written: after an authority, empty or from its '/', '?' or '#'; without one, all
    // after the scheme's ':'.
    std::string_view objectText;
    bool bHasAuthority = false;
    std::uint16_t nPort = 0;
};

// False where ParseURL is; `parts` is only written on success.
bool SplitURL(std::string_view text, CURLParts& parts);

// Splits an absolute URL. Returns false for a text without a scheme (callers treat it as
// relative) and for a malformed authority; `parsed` is only written on success.
bool ParseURL(const std::string& strURL, CParsedURL& parsed);
