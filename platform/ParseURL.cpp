/*
 * Cuts an absolute URL into service, server, object and port. The scheme is settled first, since
 * it decides the default port and whether an authority is required; the authority is scanned next,
 * and what follows it becomes the object. SplitURL makes every check and yields views that hold
 * only as long as the caller's text does. ParseURL runs it and turns those views into strings of
 * its own.
 */
#include "ParseURL.h"

#include <array>
#include <string_view>

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds only A to Z, so the locale has no say in which scheme matches.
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
    // Gopher, file and unknown schemes get 0, the same value as a URL without an authority.
    default:
        return 0;
    }
}

// 1 to 5 digits, value 1 to 65535.
bool ParsePort(std::string_view text, std::uint16_t& port) {
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow. Leading zeros
    // count as digits: "00080" is port 80, "000080" fails.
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

constexpr bool IsForbiddenHostByte(unsigned char c) {
    // Controls, space and DEL. Bytes from 0x80 up are not forbidden, so a host in UTF-8 passes.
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

// What a byte means inside an authority, looked up once per byte.
enum EAuthorityByte : std::uint8_t {
    AUTHORITY_PLAIN = 0,
    AUTHORITY_END = 1,       // '/', '?' or '#'
    AUTHORITY_USER_END = 2,  // '@'
    AUTHORITY_FORBIDDEN = 3, // never in a host
};

constexpr std::array<EAuthorityByte, 256> kAuthorityBytes = [] {
    std::array<EAuthorityByte, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = IsForbiddenHostByte(static_cast<unsigned char>(c)) ? AUTHORITY_FORBIDDEN : AUTHORITY_PLAIN;
    // These marks overwrite what the loop stored, so they have to come after it.
    table['/'] = table['?'] = table['#'] = AUTHORITY_END;
    table['@'] = AUTHORITY_USER_END;
    return table;
}();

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
        // "http:page" fails here, while "mailto:x" succeeds with SERVICE_UNKNOWN and the object
        // "x".
        if (bWebScheme)
            return false;
        parts.nServiceType = service;
        parts.server = {};
        parts.objectText = rest;
        parts.bHasAuthority = false;
        parts.nPort = 0;
        return true;
    }

    // The authority runs to the first '/', '?' or '#'; user name and password, up to its last
    // '@', are never used. A forbidden byte after that '@' fails the host or, past it, the port,
    // so one pass settles all three.
    const std::string_view afterSlashes = rest.substr(2);
    std::size_t authorityEnd = 0;
    std::size_t authorityStart = 0;
    bool bForbidden = false;
    for (; authorityEnd < afterSlashes.size(); ++authorityEnd) {
        const EAuthorityByte kind = kAuthorityBytes[static_cast<unsigned char>(afterSlashes[authorityEnd])];
        if (kind == AUTHORITY_PLAIN)
            continue;
        if (kind == AUTHORITY_END)
            break;
        if (kind == AUTHORITY_USER_END) {
            authorityStart = authorityEnd + 1;
            // Forbidden bytes seen so far belong to the user name or password, which are dropped,
            // so they must not fail the host.
            bForbidden = false;
        } else {
            bForbidden = true;
        }
    }
    if (bForbidden)
        return false;
    const std::string_view authority = afterSlashes.substr(authorityStart, authorityEnd - authorityStart);
    const std::string_view objectText = afterSlashes.substr(authorityEnd);

    std::string_view host = authority;
    std::uint16_t port = DefaultPort(service);
    // A bracketed host has colons of its own, so the port is looked for only after the ']'.
    // "[::1]:81" gives the host "[::1]" and port 81; anything but ':' and a valid port after the
    // bracket fails.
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
        // The first colon starts the port, so "host:" fails on an empty port and "a:b:1" fails on
        // the 'b'.
        if (!ParsePort(authority.substr(portColon + 1), port))
            return false;
        host = authority.substr(0, portColon);
    }

    if (host.empty() && bWebScheme)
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
    // An object after an authority starts with '/': one is put before a bare query or fragment.
    const bool bNeedsSlash = parts.bHasAuthority && (parts.objectText.empty() || parts.objectText[0] == '?' ||
                                                     parts.objectText[0] == '#');
    std::string strObject(bNeedsSlash ? "/" : "");
    strObject.append(parts.objectText);
    // Both copies are made before either field is written, as the text may be one of them.
    std::string strServer(parts.server);
    parsed.nServiceType = parts.nServiceType;
    parsed.strServer = std::move(strServer);
    parsed.strObject = std::move(strObject);
    parsed.nPort = parts.nPort;
    return true;
}
