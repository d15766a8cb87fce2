/*
 * Keeps the set of blocked hosts, answers whether a host or URL falls under one, and reads and
 * extends the rule file. Rules and queried hosts both go through NormalizeRule, so the set lookups
 * compare like with like. AppendToFile changes only the file and Add only the set, so a rule that
 * must hold now and in later runs needs both.
 */
#include "BlockedHosts.h"

#include "ParseURL.h"
#include "ServerHost.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A hostile file cannot fill the memory: longer lines than any host name are no rules.
constexpr std::size_t kMaxRuleLength = 1024;

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto nFirst = text.find_first_not_of(kSpace);
    if (nFirst == std::string_view::npos)
        return {};
    // For " a.b\r" the first kept index is 1 and the last 3, giving length 3. The result points
    // into the caller's text.
    return text.substr(nFirst, text.find_last_not_of(kSpace) - nFirst + 1);
}

} // namespace

std::string CBlockedHosts::HostOfURL(const std::string& strURL) {
    CParsedURL parsed;
    if (!ParseURL(strURL, parsed))
        return {};
    return NormalizeRule(parsed.strServer);
}

std::string CBlockedHosts::NormalizeRule(std::string_view rule) {
    rule = Trim(rule);
    if (rule.size() > kMaxRuleLength)
        return {};
    // A whole address pasted in stands for its host.
    std::string strHost = rule.find("://") != std::string_view::npos ? HostOfURL(std::string(rule))
                                                                     : ServerHost(std::string(rule));
    // ".example.com." becomes "example.com". A lone "." is already empty after this step, hence
    // the second empty test.
    if (!strHost.empty() && strHost.front() == '.')
        strHost.erase(0, 1);
    if (!strHost.empty() && strHost.back() == '.')
        strHost.pop_back();
    return strHost;
}

bool CBlockedHosts::RuleCovers(std::string_view rule, std::string_view host) {
    const std::string strHost = NormalizeRule(host);
    if (rule.empty() || strHost.size() < rule.size() || !std::string_view(strHost).ends_with(rule))
        return false;
    return strHost.size() == rule.size() || strHost[strHost.size() - rule.size() - 1] == '.';
}

// The caller must hold m_mutex, which cannot be locked twice by one thread.
bool CBlockedHosts::IsBlockedLocked(const std::string& strHost) const {
    if (strHost.empty() || m_Rules.empty())
        return false;
    // The host itself, then each domain above it, cut at its dots.
    for (std::size_t nStart = 0; nStart != std::string::npos;) {
        if (m_Rules.count(strHost.substr(nStart)) != 0)
            return true;
        const auto nDot = strHost.find('.', nStart);
        // npos is passed on unchanged, since npos + 1 is 0 and would restart the loop for ever.
        nStart = nDot == std::string::npos ? nDot : nDot + 1;
    }
    return false;
}

bool CBlockedHosts::IsBlocked(std::string_view host) const {
    // Pairs with the release store in Add; rules are never removed, so the flag never goes back.
    if (!m_bAnyRule.load(std::memory_order_acquire))
        return false;
    const std::string strHost = NormalizeRule(host);
    std::lock_guard lock(m_mutex);
    return IsBlockedLocked(strHost);
}

bool CBlockedHosts::IsBlockedURL(const std::string& strURL) const {
    if (!m_bAnyRule.load(std::memory_order_acquire))
        return false;
    const std::string strHost = HostOfURL(strURL);
    std::lock_guard lock(m_mutex);
    return IsBlockedLocked(strHost);
}

bool CBlockedHosts::Add(std::string_view rule) {
    std::string strRule = NormalizeRule(rule);
    std::lock_guard lock(m_mutex);
    // Test and insert share one lock. A domain added after one of its hosts joins it in the set;
    // the other way round, the host is refused.
    if (strRule.empty() || IsBlockedLocked(strRule))
        return false;
    m_Rules.insert(std::move(strRule));
    m_bAnyRule.store(true, std::memory_order_release);
    return true;
}

std::vector<std::string> CBlockedHosts::GetRules() const {
    std::lock_guard lock(m_mutex);
    return {m_Rules.begin(), m_Rules.end()};
}

bool CBlockedHosts::Load(const std::string& strPath) {
    std::error_code error;
    // A missing file leaves the error clear and counts as success; a failed lookup sets it.
    if (!std::filesystem::exists(strPath, error))
        return !error;
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    std::vector<std::string> rules;
    std::string strLine;
    while (std::getline(file, strLine)) {
        const std::string_view line = Trim(strLine);
        if (!line.empty() && line.front() != '#')
            rules.emplace_back(line);
    }
    // Rules are added only after the whole read, so a failure midway leaves the set as it was.
    if (file.bad())
        return false;
    for (const std::string& strRule : rules)
        Add(strRule);
    return true;
}

bool CBlockedHosts::AppendToFile(const std::string& strPath, std::string_view rule) {
    const std::string strRule = NormalizeRule(rule);
    if (strRule.empty())
        return false;
    std::error_code error;
    const std::filesystem::path path(strPath);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    // A last line the user left without its line feed gets one first.
    bool bNeedsBreak = false;
    // Opened at its end, the file gives its size as the position; a missing or empty one needs no
    // break.
    if (std::ifstream existing(strPath, std::ios::binary | std::ios::ate); existing && existing.tellg() > 0) {
        existing.seekg(-1, std::ios::end);
        bNeedsBreak = existing.get() != '\n';
    }
    std::ofstream file(strPath, std::ios::binary | std::ios::app);
    if (!file)
        return false;
    if (bNeedsBreak)
        file << '\n';
    file << strRule << '\n';
    // Flushing first lets a failed write show in the returned stream state.
    file.flush();
    return static_cast<bool>(file);
}
