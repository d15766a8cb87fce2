#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The letters a to z upper-cased; every other byte stays as it is.
constexpr char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Whether text, upper-cased, equals upper; lets a search skip the upper-cased copy.
constexpr bool EqualsUpperCased(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != upper[i])
            return false;
    return true;
}

// Upper-cases the letters a to z only; length and positions stay the same.
inline void UpperCaseInto(std::string_view text, std::string& upper) {
    upper.resize(text.size());
    // Plain pointers, so that the loop vectorises.
    const char* const pIn = text.data();
    char* const pOut = upper.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        pOut[i] = UpperAscii(pIn[i]);
}

inline std::string UpperCased(std::string_view text) {
    std::string upper;
    UpperCaseInto(text, upper);
    return upper;
}
