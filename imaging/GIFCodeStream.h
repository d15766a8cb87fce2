#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class CGIFFile;

// The LZW codes of one image, least significant bit first, in its data sub-blocks' bytes laid end to
// end in one window, so that any code of up to 12 bits is one unaligned 64-bit load. The codes run on
// across sub-block boundaries. The stream ends at the zero-length terminator, at the end of the file,
// or at a sub-block that cannot be read whole (whose bytes are dropped). The window is read ahead a
// piece at a time, so that a short picture followed by much data does not read it all.
class CGIFCodeStream {
public:
    CGIFCodeStream() = default;
    CGIFCodeStream(const CGIFCodeStream&) = delete;
    CGIFCodeStream& operator=(const CGIFCodeStream&) = delete;

    // Starts the stream of a new image read from file, which must outlive the decode.
    void Reset(CGIFFile& file);

    const std::uint8_t* Bytes() const { return m_pBytes.get(); }
    // Bits held in the window.
    std::uint64_t BitCount() const { return std::uint64_t{m_nSize} * 8; }

    // Makes room for the code of nSize bits at nBit (moving the window, so nBit changes): false once
    // the stream cannot give all of its bits.
    bool Fetch(std::uint64_t& nBit, int nSize);

    // The nMask bits at nBit; the window always has a whole 64-bit word readable past its end.
    static unsigned CodeAt(const std::uint8_t* pBytes, std::uint64_t nBit, unsigned nMask) {
        return static_cast<unsigned>(Load64(pBytes + (nBit >> 3)) >> (nBit & 7)) & nMask;
    }

private:
    static std::uint64_t Load64(const std::uint8_t* pBytes) {
        std::uint64_t uValue;
        std::memcpy(&uValue, pBytes, sizeof uValue);
        if constexpr (std::endian::native == std::endian::big) {
            uValue = __builtin_bswap64(uValue);
        }
        return uValue;
    }
    // Appends sub-blocks until at least kReadAhead bytes are held or the stream has ended.
    void ReadAhead();
    bool Reserve(std::size_t nCapacity);

    CGIFFile* m_pFile = nullptr;
    std::unique_ptr<std::uint8_t[]> m_pBytes;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
    // Set once the terminator (or the end of the data) has been met.
    bool m_bDone = true;
};
