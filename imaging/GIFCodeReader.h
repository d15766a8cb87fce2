#pragma once

#include <array>
#include <bit>
#include <cstdint>

class CGIFFile;

// Reads LZW codes, least significant bit first, from the data sub-blocks of one image. The codes
// run on across sub-block boundaries: a code may draw its bits from any number of (short) sub-blocks.
// The stream ends at the zero-length terminator, at the end of the file, or at a sub-block that
// cannot be read whole (whose bytes are dropped).
class CGIFCodeReader {
public:
    explicit CGIFCodeReader(CGIFFile& file) : m_file(file) {}

    // Starts the stream of a new image.
    void Reset() {
        m_uBits = 0;
        m_nBits = 0;
        m_nPos = 0;
        m_nLength = 0;
        m_bDone = false;
    }

    // The next code of nSize bits (1 to 12), or -1 once the stream cannot give all of its bits.
    int ReadCode(int nSize) {
        if (m_nBits < nSize && !Refill(nSize)) {
            return -1;
        }
        const int nCode = static_cast<int>(m_uBits & ((1u << nSize) - 1));
        m_uBits >>= nSize;
        m_nBits -= nSize;
        return nCode;
    }

    // After an end code: discards the image's remaining sub-blocks unless the terminator came last.
    void SkipRemainingBlocks();

private:
    bool Refill(int nSize);

    CGIFFile& m_file;
    // Bits not yet taken, the oldest in bit 0; bits above m_nBits are stale.
    std::uint64_t m_uBits = 0;
    int m_nBits = 0;
    // The current sub-block, with slack for whole-word loads.
    std::array<std::uint8_t, 256 + 8> m_aBlock{};
    int m_nPos = 0;
    int m_nLength = 0;
    // Set once the terminator (or the end of the data) has been met.
    bool m_bDone = false;
};
