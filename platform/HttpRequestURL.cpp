/*
 * Percent-encodes, byte by byte, what cannot stand raw in a URL. A percent sign passes unchanged,
 * so escapes already present are not encoded twice.
 */
#include "HttpRequestURL.h"

bool IsUnsafeInRequestLine(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

std::string EncodeRequestURL(std::string_view strURL) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strEncoded;
    strEncoded.reserve(strURL.size());
    for (const char ch : strURL) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnsafeInRequestLine(c)) {
            strEncoded += '%';
            // The high half comes first: byte 0xE9 gives E, then 9, hence %E9.
            strEncoded += kHex[c >> 4];
            strEncoded += kHex[c & 0x0F];
        } else {
            strEncoded += ch;
        }
    }
    return strEncoded;
}
