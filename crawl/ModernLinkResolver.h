#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Curl_URL;

// Resolves the links of one page by RFC 3986 against a base address, through libcurl's URL API.
// A result is an http or https address with a host, without fragment, at most kMaxURLLength long,
// and holds no byte a request line may not carry.
class CModernLinkResolver {
public:
    static constexpr std::size_t kMaxURLLength = 2083;

    // The base starts as the page's own address; without an acceptable one nothing resolves.
    explicit CModernLinkResolver(std::string_view pageURL);
    ~CModernLinkResolver();
    CModernLinkResolver(const CModernLinkResolver&) = delete;
    CModernLinkResolver& operator=(const CModernLinkResolver&) = delete;

    // An attribute value as written (character references not yet decoded), resolved; nothing
    // when it is not kept.
    std::optional<std::string> Resolve(std::string_view value) const;
    // The value, resolved against the current base, becomes the base; false (base unchanged)
    // when it does not resolve.
    bool SetBase(std::string_view value);
    // The base without fragment; empty when there is none.
    const std::string& GetBase() const { return m_strBase; }

private:
    struct CURLDeleter {
        void operator()(Curl_URL* pURL) const;
    };
    using CURLPtr = std::unique_ptr<Curl_URL, CURLDeleter>;

    std::optional<std::string> ResolveClean(const std::string& reference) const;
    bool Accept(Curl_URL* pURL, std::string& strResult) const;

    CURLPtr m_pBase;
    std::string m_strBase;
};
