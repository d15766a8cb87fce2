#include "RobotsRules.h"

namespace {

constexpr std::string_view WHITESPACE = " \t";
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

char LowerCased(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerCased(a[i]) != LowerCased(b[i]))
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(WHITESPACE);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(WHITESPACE) - first + 1);
}

void AppendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += HEX_DIGITS[c >> 4];
    out += HEX_DIGITS[c & 0x0F];
}

// One spelling for what a URL and a rule may write in several ways: escapes of unreserved
// characters are decoded, other escapes get upper-case digits, and octets that may not stand in
// a URL are escaped. In a target '*' and '$' are plain characters and get escaped, so that in a
// rule they stay the wildcard and the anchor and only "%2A" and "%24" match them literally.
std::string Normalised(std::string_view text, bool bTarget) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
            if (low < 0) {
                out += "%25";
                continue;
            }
            const auto decoded = static_cast<unsigned char>(high * 16 + low);
            if (IsUnreserved(decoded))
                out += static_cast<char>(decoded);
            else
                AppendEscaped(out, decoded);
            i += 2;
        } else if (c <= 0x20 || c >= 0x7F || (bTarget && (c == '*' || c == '$'))) {
            AppendEscaped(out, c);
        } else if (c == '*' && !out.empty() && out.back() == '*') {
            // Runs of wildcards match what one does.
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The product token a User-agent value starts with: letters, '_' and '-'.
std::string_view ProductToken(std::string_view value) {
    std::size_t n = 0;
    while (n < value.size() && ((value[n] >= 'a' && value[n] <= 'z') ||
                                (value[n] >= 'A' && value[n] <= 'Z') || value[n] == '_' || value[n] == '-'))
        ++n;
    return value.substr(0, n);
}

// The text up to the bound, without the line the bound cuts (its rule would be a different one).
std::string_view ReadPart(std::string_view text) {
    if (text.size() <= CRobotsRules::MAX_READ_BYTES)
        return text;
    if (text[CRobotsRules::MAX_READ_BYTES] == '\n' || text[CRobotsRules::MAX_READ_BYTES] == '\r')
        return text.substr(0, CRobotsRules::MAX_READ_BYTES);
    const std::size_t lastEnd = text.substr(0, CRobotsRules::MAX_READ_BYTES).find_last_of("\r\n");
    return lastEnd == std::string_view::npos ? std::string_view() : text.substr(0, lastEnd);
}

} // namespace

CRobotsRules CRobotsRules::DisallowAll() {
    CRobotsRules rules;
    rules.AddRule("*", false);
    return rules;
}

CRobotsRules CRobotsRules::Parse(std::string_view text, std::string_view productToken) {
    text = ReadPart(text);
    if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM)
        text.remove_prefix(UTF8_BOM.size());

    CRobotsRules ours;
    CRobotsRules anyAgent;
    bool bSawOurs = false;
    // A group is one or more User-agent lines and the rules after them.
    bool bInGroup = false;
    bool bInAgentLines = false;
    bool bGroupIsOurs = false;
    bool bGroupIsAnyAgent = false;

    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));

        if (EqualsIgnoringCase(key, "user-agent")) {
            if (!bInAgentLines)
                bGroupIsOurs = bGroupIsAnyAgent = false;
            bInGroup = bInAgentLines = true;
            if (!value.empty() && value[0] == '*')
                bGroupIsAnyAgent = true;
            else if (const std::string_view token = ProductToken(value);
                     !token.empty() && EqualsIgnoringCase(token, productToken))
                bGroupIsOurs = bSawOurs = true;
            continue;
        }
        const bool bAllow = EqualsIgnoringCase(key, "allow");
        if (!bAllow && !EqualsIgnoringCase(key, "disallow"))
            continue; // sitemap, crawl-delay and unknown lines neither end nor join a group
        bInAgentLines = false;
        // An empty value and a rule before any User-agent line say nothing.
        if (!bInGroup || value.empty())
            continue;
        if (bGroupIsOurs)
            ours.AddRule(value, bAllow);
        if (bGroupIsAnyAgent)
            anyAgent.AddRule(value, bAllow);
    }
    return bSawOurs ? ours : anyAgent;
}

CRobotsRules CRobotsRules::FromFetch(const CRobotsFetchResult& result, std::string_view productToken) {
    if (!result.bAnswered)
        return DisallowAll();
    if (result.nStatus >= 200 && result.nStatus < 300)
        return Parse(result.strBody, productToken);
    if (result.nStatus >= 300 && result.nStatus < 500)
        return {};
    return DisallowAll();
}

void CRobotsRules::AddRule(std::string_view value, bool bAllow) {
    CRule rule;
    rule.bAllow = bAllow;
    if (value.back() == '$') {
        rule.bEndAnchored = true;
        value.remove_suffix(1);
    }
    rule.strPattern = Normalised(value, false);
    // A '$' before the end is a plain character.
    for (std::size_t at = rule.strPattern.find('$'); at != std::string::npos;
         at = rule.strPattern.find('$', at + 3))
        rule.strPattern.replace(at, 1, "%24");
    rule.nLength = rule.strPattern.size() + (rule.bEndAnchored ? 1 : 0);
    m_Rules.push_back(std::move(rule));
}

bool CRobotsRules::Matches(const CRule& rule, std::string_view path) {
    std::string_view pattern = rule.strPattern;
    // The part before the first wildcard is anchored at the start...
    std::size_t star = pattern.find('*');
    const std::string_view head = pattern.substr(0, star);
    if (path.substr(0, head.size()) != head)
        return false;
    if (star == std::string_view::npos)
        return !rule.bEndAnchored || path.size() == head.size();
    std::size_t pos = head.size();
    pattern.remove_prefix(star + 1);
    // ...each later one matched leftmost, which is enough for patterns with '*' only; the last
    // one, when the rule is anchored, must end the path.
    for (star = pattern.find('*'); star != std::string_view::npos; star = pattern.find('*')) {
        const std::size_t found = path.find(pattern.substr(0, star), pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + star;
        pattern.remove_prefix(star + 1);
    }
    if (!rule.bEndAnchored)
        return path.find(pattern, pos) != std::string_view::npos;
    return path.size() >= pos + pattern.size() && path.substr(path.size() - pattern.size()) == pattern;
}

bool CRobotsRules::IsAllowed(std::string_view target) const {
    target = target.substr(0, target.find('#'));
    if (target.empty())
        target = "/";
    if (target.substr(0, target.find('?')) == "/robots.txt")
        return true;
    const std::string path = Normalised(target, true);
    bool bAllowed = true;
    std::size_t nBest = 0;
    bool bMatched = false;
    for (const CRule& rule : m_Rules) {
        if (bMatched && (rule.nLength < nBest || (rule.nLength == nBest && (bAllowed || !rule.bAllow))))
            continue;
        if (!Matches(rule, path))
            continue;
        bMatched = true;
        nBest = rule.nLength;
        bAllowed = rule.bAllow;
    }
    return bAllowed;
}
