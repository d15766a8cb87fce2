#pragma once

#include "RobotsFetchResult.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The Allow and Disallow rules of one robots.txt that apply to our product token, matched as
// RFC 9309 says: the longest matching rule wins, Allow on a tie, "*" and a final "$" as
// patterns, both sides percent-encoded the same way before they are compared.
class CRobotsRules {
public:
    // Only this much of a robots.txt is read; a line cut by the bound is dropped with the rest.
    static constexpr std::size_t MAX_READ_BYTES = std::size_t{500} * 1024;
    static constexpr std::string_view PRODUCT_TOKEN = "kelvane";

    // No rules: everything is allowed.
    CRobotsRules() = default;
    static CRobotsRules DisallowAll();
    // The rules of the groups naming the product token (case-insensitive), or, when none does,
    // of the "*" groups; several matching groups are merged.
    static CRobotsRules Parse(std::string_view text, std::string_view productToken = PRODUCT_TOKEN);
    // 2xx: the body parsed; 3xx (redirects are not followed) and 4xx: everything allowed; 5xx,
    // any other status and no answer: nothing allowed.
    static CRobotsRules FromFetch(const CRobotsFetchResult& result,
                                  std::string_view productToken = PRODUCT_TOKEN);

    // The target as requested: path and query; a fragment is ignored. "/robots.txt" is always
    // allowed.
    bool IsAllowed(std::string_view target) const;
    std::size_t GetRuleCount() const { return m_Rules.size(); }

private:
    struct CRule {
        std::string strPattern; // normalised; '*' is always the wildcard
        bool bEndAnchored = false;
        bool bAllow = false;
        std::size_t nLength = 0; // octets of the normalised rule, the anchor included
    };

    static bool Matches(const CRule& rule, std::string_view path);
    void AddRule(std::string_view value, bool bAllow);

    std::vector<CRule> m_Rules;
};
