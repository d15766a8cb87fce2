/*
 * Walks a line from '<' to '<', cuts out each start tag's name and attributes, and hands the tag
 * to the visitor, which queries it with the two lookups. One tag object is refilled for each start
 * tag and its texts point into the line, so a visitor must copy whatever it needs after it
 * returns.
 */
#include "HtmlTagScanner.h"

#include <algorithm>

namespace {

// HTML sets no bound; a hostile tag of millions of attributes must not hold them all.
constexpr std::size_t kMaxAttributes = 256;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only ASCII letters are folded; other bytes must match exactly. The size test comes first because
// std::equal is given no end for b.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

bool CHtmlTag::Is(std::string_view tagName) const {
    return EqualsIgnoringCase(name, tagName);
}

// An attribute written without a value is found with an empty one. On false, value keeps what it
// held before.
bool CHtmlTag::Find(std::string_view attributeName, std::string_view& value) const {
    for (const auto& [attrName, attrValue] : attributes) {
        if (EqualsIgnoringCase(attrName, attributeName)) {
            value = attrValue;
            return true;
        }
    }
    return false;
}

void CHtmlTagScanner::Keep(std::string_view name, std::string_view value) {
    // Attributes past the bound are dropped while the scan still reads over them, so the tag's end
    // is found as usual.
    if (m_tag.attributes.size() < kMaxAttributes)
        m_tag.attributes.emplace_back(name, value);
}

void CHtmlTagScanner::Scan(std::string_view line, const std::function<void(const CHtmlTag&)>& visit) {
    const std::size_t nSize = line.size();
    std::size_t n = 0;
    while (n < nSize) {
        const std::size_t nOpen = line.find('<', n);
        if (nOpen == std::string_view::npos || nOpen + 1 >= nSize)
            return;
        n = nOpen + 1;
        // End tags, comments and declarations are no start tags; the scan goes on after the '<'.
        if (!IsAsciiLetter(line[n]))
            continue;
        const std::size_t nName = n;
        while (n < nSize && !IsSpace(line[n]) && line[n] != '/' && line[n] != '>')
            ++n;
        m_tag.name = line.substr(nName, n - nName);
        m_tag.attributes.clear();
        bool bOpenQuote = false;
        while (n < nSize) {
            while (n < nSize && (IsSpace(line[n]) || line[n] == '/'))
                ++n;
            if (n >= nSize)
                break;
            if (line[n] == '>') {
                ++n;
                break;
            }
            // A name runs to a space, '/', '>' or '='; an '=' that starts it belongs to it.
            const std::size_t nAttr = n++;
            while (n < nSize && !IsSpace(line[n]) && line[n] != '/' && line[n] != '>' && line[n] != '=')
                ++n;
            const std::string_view attrName = line.substr(nAttr, n - nAttr);
            // Looks ahead without moving n: "alt = x" pairs alt with x, while in "alt src=x" alt
            // gets an empty value and src is read next.
            std::size_t nAfter = n;
            while (nAfter < nSize && IsSpace(line[nAfter]))
                ++nAfter;
            if (nAfter >= nSize || line[nAfter] != '=') {
                Keep(attrName, {});
                continue;
            }
            n = nAfter + 1;
            while (n < nSize && IsSpace(line[n]))
                ++n;
            if (n < nSize && (line[n] == '"' || line[n] == '\'')) {
                const std::size_t nClose = line.find(line[n], n + 1);
                if (nClose == std::string_view::npos) {
                    bOpenQuote = true;
                    break;
                }
                Keep(attrName, line.substr(n + 1, nClose - n - 1));
                n = nClose + 1;
            } else {
                const std::size_t nValue = n;
                // A '/' does not end an unquoted value: "href=a/b>" gives "a/b", and "src=x/>"
                // gives "x/".
                while (n < nSize && !IsSpace(line[n]) && line[n] != '>')
                    ++n;
                Keep(attrName, line.substr(nValue, n - nValue));
            }
        }
        visit(m_tag);
        // The rest of the line belongs to the open value, so a '<' in it starts no tag.
        if (bOpenQuote)
            return;
    }
}
