#pragma once

#include "AlphaComposite.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// A binary PPM ("P6", width, height, 255, then R, G, B) as the fixture script writes the pixels
// that PIL decoded. Empty pixels when the file cannot be read.
struct SExpectedPixels {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::vector<std::uint8_t> pixels;
};

inline SExpectedPixels ReadExpectedPixels(const std::string& strPath) {
    SExpectedPixels expected;
    std::ifstream in(strPath, std::ios::binary);
    std::string strMagic;
    int nMax = 0;
    in >> strMagic >> expected.nWidth >> expected.nHeight >> nMax;
    in.get();
    if (!in || strMagic != "P6" || nMax != 255)
        return {};
    expected.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return expected;
}

// The backgrounds the fixture script lays transparent pictures over, by the name in their file.
inline SRgbColour FixtureBackground(const std::string& strName) {
    return strName == "slate" ? SRgbColour{30, 60, 90} : SRgbColour{255, 255, 255};
}

// One decoder pixel check: a fixture stem and, for a transparent picture, the background name.
struct SPixelRow {
    const char* szTest;
    const char* szStem;
    // The background the expected pixels were laid over; null for an opaque picture.
    const char* szBackground;
};

inline void PrintTo(const SPixelRow& row, std::ostream* os) {
    *os << row.szTest;
}
