#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The GIF file being decoded, read either through a buffered stdio stream opened on a path or straight
// from bytes in memory, and its data sub-blocks: a length byte L, then L bytes; a zero length ends a
// run of sub-blocks. Both sources give the same bytes and the same short reads.
class CGIFFile {
public:
    CGIFFile() = default;
    ~CGIFFile();
    CGIFFile(const CGIFFile&) = delete;
    CGIFFile& operator=(const CGIFFile&) = delete;

    bool Open(const std::string& strPath);
    // Reads the nSize bytes at pData, which must stay valid while the file is read.
    void OpenMemory(const std::uint8_t* pData, std::size_t nSize);
    // True when all nCount bytes were read.
    bool Read(void* pBytes, std::size_t nCount);
    // The next byte, or -1 at the end of the file.
    int ReadByte() {
        if (m_pFile != nullptr) {
            const int nByte = std::getc(m_pFile);
            return nByte == EOF ? -1 : nByte;
        }
        return m_nPos < m_nSize ? m_pData[m_nPos++] : -1;
    }
    // Reads one sub-block into pBlock (room for 255 bytes): its length, or -1 when the length byte or
    // the data cannot be read whole.
    int ReadDataBlock(std::uint8_t* pBlock);
    // Discards sub-blocks up to the terminator or the end of the file.
    void SkipSubBlocks();

private:
    std::FILE* m_pFile = nullptr;
    // The memory source, used while m_pFile is null.
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
};
