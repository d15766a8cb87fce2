#include "GIFFile.h"

CGIFFile::~CGIFFile() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
}

bool CGIFFile::Open(const std::string& strPath) {
    m_pFile = std::fopen(strPath.c_str(), "rb");
    return m_pFile != nullptr;
}

bool CGIFFile::Read(void* pBytes, std::size_t nCount) {
    return std::fread(pBytes, 1, nCount, m_pFile) == nCount;
}

int CGIFFile::ReadByte() {
    const int nByte = std::getc(m_pFile);
    return nByte == EOF ? -1 : nByte;
}

int CGIFFile::ReadDataBlock(std::uint8_t* pBlock) {
    const int nLength = ReadByte();
    if (nLength < 0) {
        return -1;
    }
    m_bEmptyBlock = nLength == 0;
    if (nLength > 0 && !Read(pBlock, static_cast<std::size_t>(nLength))) {
        return -1;
    }
    return nLength;
}

void CGIFFile::SkipExtensionBlock(int /*nLabel*/) {
    SkipSubBlocks();
}

void CGIFFile::SkipSubBlocks() {
    std::uint8_t aBlock[255];
    while (ReadDataBlock(aBlock) > 0) {
    }
}
