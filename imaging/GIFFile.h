#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The GIF file being decoded, read through buffered standard input, and its data sub-blocks:
// a length byte L, then L bytes; a zero length ends a run of sub-blocks.
class CGIFFile {
public:
    CGIFFile() = default;
    ~CGIFFile();
    CGIFFile(const CGIFFile&) = delete;
    CGIFFile& operator=(const CGIFFile&) = delete;

    bool Open(const std::string& strPath);
    // True when all nCount bytes were read.
    bool Read(void* pBytes, std::size_t nCount);
    // The next byte, or -1 at the end of the file.
    int ReadByte();
    // Reads one sub-block into pBlock (room for 255 bytes): its length, or -1 when the length byte or
    // the data cannot be read whole.
    int ReadDataBlock(std::uint8_t* pBlock);
    // Discards sub-blocks up to the terminator or the end of the file. Every extension label alike.
    void SkipExtensionBlock(int nLabel);
    void SkipSubBlocks();
    // Whether the last sub-block read had length 0.
    bool EmptyBlock() const { return m_bEmptyBlock; }

private:
    std::FILE* m_pFile = nullptr;
    bool m_bEmptyBlock = false;
};
