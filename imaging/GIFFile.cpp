/*
 * Gives the decoder its bytes from a stdio stream or from memory, with m_pFile deciding at each
 * read. Reading only moves forward, so callers must take the file's parts in order.
 */
#include "GIFFile.h"

#include <cstring>

CGIFFile::~CGIFFile() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
}

bool CGIFFile::Open(const std::string& strPath) {
    m_pFile = std::fopen(strPath.c_str(), "rb");
    return m_pFile != nullptr;
}

void CGIFFile::OpenMemory(const std::uint8_t* pData, std::size_t nSize) {
    m_pData = pData;
    m_nSize = pData != nullptr ? nSize : 0;
    m_nPos = 0;
}

bool CGIFFile::Read(void* pBytes, std::size_t nCount) {
    if (m_pFile != nullptr) {
        return std::fread(pBytes, 1, nCount, m_pFile) == nCount;
    }
    // A short read takes what is left, as fread does, and leaves the source at its end.
    const std::size_t nTake = nCount < m_nSize - m_nPos ? nCount : m_nSize - m_nPos;
    // With nothing to take, m_pData may be null, which memcpy does not allow even for zero bytes.
    if (nTake > 0) {
        std::memcpy(pBytes, m_pData + m_nPos, nTake);
    }
    m_nPos += nTake;
    return nTake == nCount;
}

// The terminator gives 0 and a failure -1, so a loop that runs while the length is above 0 stops
// at either.
int CGIFFile::ReadDataBlock(std::uint8_t* pBlock) {
    const int nLength = ReadByte();
    if (nLength < 0) {
        return -1;
    }
    if (nLength > 0 && !Read(pBlock, static_cast<std::size_t>(nLength))) {
        return -1;
    }
    return nLength;
}

void CGIFFile::SkipSubBlocks() {
    std::uint8_t aBlock[255];
    while (ReadDataBlock(aBlock) > 0) {
    }
}
