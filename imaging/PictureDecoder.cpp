/*
 * Chooses a decoder from the name alone, by upper-casing it and testing where each known ending
 * first occurs.
 */
#include "PictureDecoder.h"

#include "UpperCase.h"

#include <string>

namespace {

bool EndsWithFirst(const std::string& strUpper, const char* szEnding) {
    const std::size_t nAt = strUpper.find(szEnding);
    // The 4 is the length of either ending: "A.JPG" is found at 1, and 1 + 4 is its size, 5.
    return nAt != std::string::npos && nAt + 4 == strUpper.size();
}

} // namespace

EPictureDecoder ChoosePictureDecoder(std::string_view strName) {
    const std::string strUpper = UpperCased(strName);
    if (EndsWithFirst(strUpper, ".JPG"))
        return EPictureDecoder::JPEG;
    if (EndsWithFirst(strUpper, ".GIF"))
        return EPictureDecoder::GIF;
    return EPictureDecoder::NONE;
}
