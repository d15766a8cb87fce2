#pragma once

#include <string>
#include <string_view>

// Upper-cases the letters a to z only; length and positions stay the same.
inline void UpperCaseInto(std::string_view text, std::string& upper) {
    upper.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
    }
}

inline std::string UpperCased(std::string_view text) {
    std::string upper;
    UpperCaseInto(text, upper);
    return upper;
}
