/*
 * Refills the bit store from which ReadCode takes its codes, and drops the sub-blocks an image
 * leaves over.
 */
#include "GIFCodeReader.h"

#include <algorithm>
#include <cstring>

#include "GIFFile.h"

static std::uint64_t LoadLittleEndian64(const std::uint8_t* pBytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t uValue;
        std::memcpy(&uValue, pBytes, sizeof uValue);
        return uValue;
    } else {
        std::uint64_t uValue = 0;
        for (int i = 7; i >= 0; --i) {
            uValue = uValue << 8 | pBytes[i];
        }
        return uValue;
    }
}

bool CGIFCodeReader::Refill(int nSize) {
    for (;;) {
        const int nAvailable = m_nLength - m_nPos;
        if (nAvailable > 0) {
            // m_nBits < nSize <= 12 here, so at least one whole byte fits.
            const int nTake = std::min((63 - m_nBits) >> 3, nAvailable);
            // The load below ORs in eight bytes but counts only nTake of them, so stale bits above
            // m_nBits must be cleared first. With 5 bits held and a long block, (63 - 5) >> 3 = 7
            // bytes are counted, making 61 bits.
            const std::uint64_t uKept = m_uBits & ((std::uint64_t{1} << m_nBits) - 1);
            m_uBits = uKept | LoadLittleEndian64(&m_aBlock[static_cast<std::size_t>(m_nPos)]) << m_nBits;
            m_nPos += nTake;
            m_nBits += nTake * 8;
            if (m_nBits >= nSize) {
                return true;
            }
            // A short sub-block can give less than a code: 3 bits held and 1 byte make 11, too few
            // for 12.
            continue;
        }
        if (m_bDone) {
            return false;
        }
        const int nLength = m_file.ReadDataBlock(m_aBlock.data());
        if (nLength <= 0) {
            m_bDone = true;
        } else {
            m_nLength = nLength;
            m_nPos = 0;
        }
    }
}

void CGIFCodeReader::SkipRemainingBlocks() {
    if (!m_bDone && !m_file.EmptyBlock()) {
        m_file.SkipSubBlocks();
    }
    m_bDone = true;
}
