#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The servers the user never wants fetched from again. A rule is a host or a domain: "example.com"
// blocks "example.com" and every host under it ("www.example.com"), not "badexample.com". Hosts
// compare lower-cased and without a port. Kept in a plain text file, one rule a line; blank lines
// and lines starting with # are ignored there. Any thread may ask while another adds.
class CBlockedHosts {
public:
    CBlockedHosts() = default;
    CBlockedHosts(const CBlockedHosts&) = delete;
    CBlockedHosts& operator=(const CBlockedHosts&) = delete;
    virtual ~CBlockedHosts() = default;

    // The host of an absolute URL as the rules see it (see NormalizeRule); empty when the URL does
    // not parse.
    static std::string HostOfURL(const std::string& strURL);
    // A rule as it is kept: trimmed, lower-cased, without a port or a leading or trailing dot;
    // empty when nothing of it is left.
    static std::string NormalizeRule(std::string_view rule);
    // Whether the rule, as NormalizeRule keeps it, covers the host.
    static bool RuleCovers(std::string_view rule, std::string_view host);

    // Whether a rule covers the host (a host name, or an authority with its port).
    bool IsBlocked(std::string_view host) const;
    bool IsBlockedURL(const std::string& strURL) const;
    // Adds the rule; false when it is empty or already covered by a rule.
    bool Add(std::string_view rule);
    std::vector<std::string> GetRules() const;

    // Adds the rules of the file's lines; false, adding nothing, when it cannot be read (a file
    // that is not there is no rule at all).
    bool Load(const std::string& strPath);
    // Appends the rule as a line of its own, making the file and its folder when they are not
    // there, so whatever the user wrote in it stays; false when it cannot be written.
    static bool AppendToFile(const std::string& strPath, std::string_view rule);

private:
    bool IsBlockedLocked(const std::string& strHost) const;

    mutable std::mutex m_mutex;
    std::unordered_set<std::string> m_Rules;
    // Set with the first rule: until then every link is filed without a look at its host.
    std::atomic<bool> m_bAnyRule{false};
};
