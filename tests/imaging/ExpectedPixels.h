#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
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
