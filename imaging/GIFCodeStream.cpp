#include "GIFCodeStream.h"

#include <new>

#include "GIFFile.h"

namespace {
// Bytes gathered per read-ahead: enough that the expansion rarely stops, little enough to stay in
// the cache.
constexpr std::size_t kReadAhead = std::size_t{64} << 10;
constexpr std::size_t kMaxBlock = 255;
// Zero bytes kept past the window's end for the whole-word loads.
constexpr std::size_t kLoadSlack = 8;
} // namespace

void CGIFCodeStream::Reset(CGIFFile& file) {
    m_pFile = &file;
    m_nSize = 0;
    m_bDone = false;
    ReadAhead();
}

bool CGIFCodeStream::Reserve(std::size_t nCapacity) {
    if (nCapacity <= m_nCapacity) {
        return true;
    }
    std::unique_ptr<std::uint8_t[]> pBytes(new (std::nothrow) std::uint8_t[nCapacity]);
    if (!pBytes) {
        return false;
    }
    if (m_nSize > 0) {
        std::memcpy(pBytes.get(), m_pBytes.get(), m_nSize);
    }
    m_pBytes = std::move(pBytes);
    m_nCapacity = nCapacity;
    return true;
}

void CGIFCodeStream::ReadAhead() {
    const std::size_t nTarget = m_nSize + kReadAhead;
    // Without the memory the stream ends where it stands.
    if (!Reserve(nTarget + kMaxBlock + kLoadSlack)) {
        m_bDone = true;
    }
    while (!m_bDone && m_nSize < nTarget) {
        const int nLength = m_pFile->ReadDataBlock(m_pBytes.get() + m_nSize);
        if (nLength <= 0) {
            m_bDone = true;
        } else {
            m_nSize += static_cast<std::size_t>(nLength);
        }
    }
    if (m_pBytes) {
        std::memset(m_pBytes.get() + m_nSize, 0, kLoadSlack);
    }
}

bool CGIFCodeStream::Fetch(std::uint64_t& nBit, int nSize) {
    while (nBit + static_cast<std::uint64_t>(nSize) > BitCount()) {
        if (m_bDone) {
            return false;
        }
        // Only the byte holding nBit onward is still needed.
        const std::size_t nKeep = static_cast<std::size_t>(nBit >> 3);
        std::memmove(m_pBytes.get(), m_pBytes.get() + nKeep, m_nSize - nKeep);
        m_nSize -= nKeep;
        nBit &= 7;
        ReadAhead();
    }
    return true;
}
