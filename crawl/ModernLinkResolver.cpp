#include "ModernLinkResolver.h"

#include "CharacterReferences.h"
#include "HttpRequestURL.h"

#include <curl/curl.h>

#include <algorithm>

namespace {

// Dot segments let a longer reference resolve within the bound, but no real link is this long;
// the bound keeps libcurl's work per link small whatever a page holds.
constexpr std::size_t kMaxReferenceLength = std::size_t{16} * 1024;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Decoded, as browsers take an attribute's URL: ASCII spaces and controls trimmed at both ends,
// tabs and line breaks dropped inside, the fragment dropped, then what may not be sent escaped.
std::string CleanReference(std::string_view value, bool bDecode) {
    const std::string decoded = bDecode ? DecodeCharacterReferences(value) : std::string(value);
    std::size_t nBegin = 0, nEnd = decoded.size();
    while (nBegin < nEnd && static_cast<unsigned char>(decoded[nBegin]) <= 0x20)
        ++nBegin;
    while (nEnd > nBegin && static_cast<unsigned char>(decoded[nEnd - 1]) <= 0x20)
        --nEnd;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(nEnd - nBegin);
    for (std::size_t n = nBegin; n < nEnd; ++n) {
        const char c = decoded[n];
        if (c == '#')
            break;
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        const auto u = static_cast<unsigned char>(c);
        const bool bEscape = c == '%'
                                 ? !(n + 2 < nEnd && IsHexDigit(decoded[n + 1]) && IsHexDigit(decoded[n + 2]))
                                 : IsUnsafeInRequestLine(u);
        if (bEscape) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// The length of the scheme and its ':' (RFC 3986 section 3.1), or 0 when there is none.
std::size_t SchemeLength(std::string_view reference) {
    if (reference.empty() || !IsAsciiLetter(reference[0]))
        return 0;
    for (std::size_t n = 1; n < reference.size(); ++n) {
        const char c = reference[n];
        if (c == ':')
            return n + 1;
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

// "//" followed by an empty authority; libcurl would take the path's first segment as the host.
bool HasEmptyAuthority(std::string_view rest) {
    return rest.size() < 3 || rest[2] == '/' || rest[2] == '?';
}

std::string GetPart(Curl_URL* pURL, CURLUPart part) {
    char* pText = nullptr;
    if (curl_url_get(pURL, part, &pText, 0) != CURLUE_OK || !pText)
        return {};
    std::string text(pText);
    curl_free(pText);
    return text;
}

} // namespace

void CModernLinkResolver::CURLDeleter::operator()(Curl_URL* pURL) const {
    curl_url_cleanup(pURL);
}

CModernLinkResolver::CModernLinkResolver(std::string_view pageURL) {
    const std::string reference = CleanReference(pageURL, false);
    if (SchemeLength(reference) == 0)
        return;
    CURLPtr pBase(curl_url());
    if (!pBase || curl_url_set(pBase.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
        return;
    std::string strBase;
    if (Accept(pBase.get(), strBase)) {
        m_pBase = std::move(pBase);
        m_strBase = std::move(strBase);
    }
}

CModernLinkResolver::~CModernLinkResolver() = default;

std::optional<std::string> CModernLinkResolver::Resolve(std::string_view value) const {
    return ResolveClean(CleanReference(value, true));
}

bool CModernLinkResolver::SetBase(std::string_view value) {
    std::optional<std::string> resolved = Resolve(value);
    if (!resolved)
        return false;
    CURLPtr pBase(curl_url());
    if (!pBase || curl_url_set(pBase.get(), CURLUPART_URL, resolved->c_str(), 0) != CURLUE_OK)
        return false;
    m_pBase = std::move(pBase);
    m_strBase = std::move(*resolved);
    return true;
}

std::optional<std::string> CModernLinkResolver::ResolveClean(const std::string& reference) const {
    if (!m_pBase || reference.size() > kMaxReferenceLength)
        return std::nullopt;
    // libcurl takes an empty reference for the base's folder; RFC 3986 for the base itself.
    if (reference.empty())
        return m_strBase;
    const std::size_t nScheme = SchemeLength(reference);
    const std::string_view rest = std::string_view(reference).substr(nScheme);
    const bool bNetworkPath = rest.starts_with("//");
    // A scheme without an authority ("http:g", "http:/x") has no host; libcurl would invent one.
    if ((nScheme > 0 && !bNetworkPath) || (bNetworkPath && HasEmptyAuthority(rest)))
        return std::nullopt;
    CURLPtr pURL(curl_url_dup(m_pBase.get()));
    if (!pURL)
        return std::nullopt;
    // libcurl drops the folder's final '/' of a dot-segment path before a query ("./?page=2"),
    // so a relative path is resolved first and its query set afterwards.
    const std::size_t nQuery = reference.find('?');
    const bool bSplit = nScheme == 0 && !rest.starts_with('/') && nQuery != std::string::npos && nQuery > 0;
    const std::string path = bSplit ? reference.substr(0, nQuery) : reference;
    if (curl_url_set(pURL.get(), CURLUPART_URL, path.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (bSplit) {
        const std::string query = reference.substr(nQuery + 1);
        if (curl_url_set(pURL.get(), CURLUPART_QUERY, query.empty() ? nullptr : query.c_str(), 0) !=
            CURLUE_OK)
            return std::nullopt;
    }
    std::string strResult;
    if (!Accept(pURL.get(), strResult))
        return std::nullopt;
    return strResult;
}

bool CModernLinkResolver::Accept(Curl_URL* pURL, std::string& strResult) const {
    curl_url_set(pURL, CURLUPART_FRAGMENT, nullptr, 0);
    const std::string scheme = GetPart(pURL, CURLUPART_SCHEME);
    if ((scheme != "http" && scheme != "https") || GetPart(pURL, CURLUPART_HOST).empty())
        return false;
    strResult = GetPart(pURL, CURLUPART_URL);
    // libcurl decodes an escaped host, so a name outside ASCII comes back raw: such hosts are
    // not kept, as no request line could name them.
    const bool bClean = std::none_of(strResult.begin(), strResult.end(), [](char c) {
        return c != '%' && IsUnsafeInRequestLine(static_cast<unsigned char>(c));
    });
    return bClean && !strResult.empty() && strResult.size() <= kMaxURLLength;
}
