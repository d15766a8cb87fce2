#include "ParseURL.h"

#include <string_view>

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

EServiceType ServiceOfScheme(std::string_view scheme) {
    if (EqualsIgnoringCase(scheme, "http"))
        return SERVICE_HTTP;
    if (EqualsIgnoringCase(scheme, "https"))
        return SERVICE_HTTPS;
    if (EqualsIgnoringCase(scheme, "ftp"))
        return SERVICE_FTP;
    if (EqualsIgnoringCase(scheme, "file"))
        return SERVICE_FILE;
    if (EqualsIgnoringCase(scheme, "gopher"))
        return SERVICE_GOPHER;
    return SERVICE_UNKNOWN;
}

std::uint16_t DefaultPort(EServiceType service) {
    switch (service) {
    case SERVICE_HTTP:
        return 80;
    case SERVICE_HTTPS:
        return 443;
    case SERVICE_FTP:
        return 21;
    default:
        return 0;
    }
}

// 1 to 5 digits, value 1 to 65535.
bool ParsePort(std::string_view text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool IsForbiddenHostByte(unsigned char c) {
    if (c <= 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '\\':
    case '<':
    case '>':
    case '"':
    case '^':
    case '{':
    case '}':
    case '|':
    case '`':
        return true;
    default:
        return false;
    }
}

} // namespace

bool SplitURL(std::string_view text, CURLParts& parts) {
    // Scheme: a letter, then letters, digits, '+', '-', '.', up to ':'.
    if (text.empty() || !IsAsciiLetter(text[0]))
        return false;
    std::size_t colon = 1;
    while (colon < text.size() && (IsAsciiLetter(text[colon]) || IsAsciiDigit(text[colon]) ||
                                   text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':')
        return false;

    const EServiceType service = ServiceOfScheme(text.substr(0, colon));
    const bool bWebScheme = service == SERVICE_HTTP || service == SERVICE_HTTPS;
    const std::string_view rest = text.substr(colon + 1);

    if (rest.substr(0, 2) != "//") {
        if (bWebScheme)
            return false;
        parts.nServiceType = service;
        parts.server = {};
        parts.objectText = rest;
        parts.bHasAuthority = false;
        parts.nPort = 0;
        return true;
    }

    const std::string_view afterSlashes = rest.substr(2);
    const std::size_t authorityEnd = afterSlashes.find_first_of("/?#");
    std::string_view authority = afterSlashes.substr(0, authorityEnd);
    const std::string_view objectText =
        authorityEnd == std::string_view::npos ? std::string_view() : afterSlashes.substr(authorityEnd);

    // User name and password are never used.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);

    std::string_view host = authority;
    std::uint16_t port = DefaultPort(service);
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view afterBracket = authority.substr(close + 1);
        if (!afterBracket.empty()) {
            if (afterBracket[0] != ':' || !ParsePort(afterBracket.substr(1), port))
                return false;
        }
        host = authority.substr(0, close + 1);
    } else if (const std::size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
        if (!ParsePort(authority.substr(portColon + 1), port))
            return false;
        host = authority.substr(0, portColon);
    }

    if (host.empty() && bWebScheme)
        return false;
    for (char c : host)
        if (IsForbiddenHostByte(static_cast<unsigned char>(c)))
            return false;

    parts.nServiceType = service;
    parts.server = authority;
    parts.objectText = objectText;
    parts.bHasAuthority = true;
    parts.nPort = port;
    return true;
}

bool ParseURL(const std::string& strURL, CParsedURL& parsed) {
    CURLParts parts;
    if (!SplitURL(strURL, parts))
        return false;
    parsed.nServiceType = parts.nServiceType;
    parsed.strServer = std::string(parts.server);
    if (!parts.bHasAuthority)
        parsed.strObject = std::string(parts.objectText);
    else if (parts.objectText.empty())
        parsed.strObject = "/";
    else if (parts.objectText[0] == '?' || parts.objectText[0] == '#')
        parsed.strObject = "/" + std::string(parts.objectText);
    else
        parsed.strObject = std::string(parts.objectText);
    parsed.nPort = parts.nPort;
    return true;
}
