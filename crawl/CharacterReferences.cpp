/*
 * Copies an attribute value into UTF-8 text in one left-to-right pass, replacing the references it
 * knows. Plain runs are appended whole up to the next '&', where one of two decoders is tried. A
 * decoder either appends its character and returns the length it read, or returns 0 with the
 * output untouched, and then the '&' is kept and the scan goes on right behind it. Decoded text is
 * not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
 */
#include "CharacterReferences.h"

#include <cstdint>

namespace {

struct CNamedReference {
    std::string_view name;
    std::string_view text;
};

// Names are case-sensitive, as in HTML; only those for characters that can stand in a URL.
constexpr CNamedReference kNamedReferences[] = {
    {"amp", "&"},          {"AMP", "&"},      {"quot", "\""},  {"QUOT", "\""},  {"lt", "<"},
    {"LT", "<"},           {"gt", ">"},       {"GT", ">"},     {"apos", "'"},   {"nbsp", "\xC2\xA0"},
    {"Tab", "\t"},         {"NewLine", "\n"}, {"excl", "!"},   {"num", "#"},    {"dollar", "$"},
    {"percnt", "%"},       {"lpar", "("},     {"rpar", ")"},   {"ast", "*"},    {"midast", "*"},
    {"plus", "+"},         {"comma", ","},    {"period", "."}, {"sol", "/"},    {"colon", ":"},
    {"semi", ";"},         {"equals", "="},   {"quest", "?"},  {"commat", "@"}, {"lsqb", "["},
    {"lbrack", "["},       {"bsol", "\\"},    {"rsqb", "]"},   {"rbrack", "]"}, {"Hat", "^"},
    {"lowbar", "_"},       {"UnderBar", "_"}, {"grave", "`"},  {"lcub", "{"},   {"lbrace", "{"},
    {"verbar", "|"},       {"vert", "|"},     {"rcub", "}"},   {"rbrace", "}"}, {"DiacriticalGrave", "`"},
    {"VerticalLine", "|"},
};
// The length of "DiacriticalGrave". A longer name added to the table needs a larger value here,
// since the scan in DecodeNamed would stop before reaching its ';'.
constexpr std::size_t kLongestName = 16;
constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsAlphanumeric(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Zero, surrogates and values past the Unicode range are written as U+FFFD, so the output stays
// valid UTF-8 and gains no NUL. For example 0xE9 takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 |
// 0x29 = 0xA9.
void AppendUtf8(std::uint32_t cp, std::string& out) {
    if (cp == 0 || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "&#NN" or "&#xHH" at value[n], with its optional ';'; the length read, or 0 when it is none.
std::size_t DecodeNumeric(std::string_view value, std::size_t n, std::string& out) {
    // The caller has already seen the '#', so this is at most value.size().
    std::size_t i = n + 2;
    const bool bHex = i < value.size() && (value[i] == 'x' || value[i] == 'X');
    if (bHex)
        ++i;
    const std::size_t nDigits = i;
    std::uint32_t cp = 0;
    // The largest value one step can produce is 0x10FFFF * 16 + 15 = 0x10FFFFF, which fits in 32
    // bits.
    for (; i < value.size(); ++i) {
        const int digit = bHex ? HexValue(value[i]) : (IsDigit(value[i]) ? value[i] - '0' : -1);
        if (digit < 0)
            break;
        // Saturates, so however many digits follow the value stays out of range.
        cp = cp > kMaxCodePoint ? cp : cp * (bHex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // Without a digit, as in "&#;" or "&#x", nothing has been appended yet and the text stays as
    // written.
    if (i == nDigits)
        return 0;
    if (i < value.size() && value[i] == ';')
        ++i;
    AppendUtf8(cp, out);
    return i - n;
}

std::size_t DecodeNamed(std::string_view value, std::size_t n, std::string& out) {
    std::size_t i = n + 1;
    while (i < value.size() && i - n - 1 < kLongestName && IsAlphanumeric(value[i]))
        ++i;
    // The ';' is required so that query parameters survive: in "?a=1&lt=2" the name is followed by
    // '=', and "&lt" is kept.
    if (i >= value.size() || value[i] != ';')
        return 0;
    const std::string_view name = value.substr(n + 1, i - n - 1);
    for (const CNamedReference& ref : kNamedReferences) {
        if (ref.name == name) {
            out += ref.text;
            return i + 1 - n;
        }
    }
    return 0;
}

} // namespace

std::string DecodeCharacterReferences(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t n = 0; n < value.size();) {
        const std::size_t nAmp = value.find('&', n);
        out.append(value.substr(n, nAmp == std::string_view::npos ? std::string_view::npos : nAmp - n));
        if (nAmp == std::string_view::npos)
            break;
        const bool bNumeric = nAmp + 1 < value.size() && value[nAmp + 1] == '#';
        const std::size_t nRead = bNumeric ? DecodeNumeric(value, nAmp, out) : DecodeNamed(value, nAmp, out);
        if (nRead == 0) {
            out += '&';
            n = nAmp + 1;
        } else {
            // The length counts from the '&' and includes a ';' that was read: "&#65;" gives 5,
            // "&#65" gives 4.
            n = nAmp + nRead;
        }
    }
    return out;
}
