#include "JpegConvert.h"

#include <cstring>

bool JpegConvertRow(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth, int nComponents,
                    bool bCmykFile) {
    switch (nComponents) {
    case 3:
        std::memcpy(pOut, pIn, std::size_t{nWidth} * 3);
        return true;
    case 1:
        for (std::uint32_t i = 0; i < nWidth; ++i, pOut += 3) {
            pOut[0] = pOut[1] = pOut[2] = pIn[i];
        }
        return true;
    case 4:
        if (!bCmykFile) {
            return false;
        }
        for (std::uint32_t i = 0; i < nWidth; ++i, pIn += 4, pOut += 3) {
            const unsigned k = pIn[3];
            pOut[0] = static_cast<unsigned char>(pIn[0] * k / 255);
            pOut[1] = static_cast<unsigned char>(pIn[1] * k / 255);
            pOut[2] = static_cast<unsigned char>(pIn[2] * k / 255);
        }
        return true;
    default:
        return true;
    }
}
