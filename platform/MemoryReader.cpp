/*
 * Serves a string as a body, piece by piece.
 */
#include "MemoryReader.h"

#include <algorithm>
#include <cstring>

CMemoryReader::CMemoryReader(std::string strBody, std::size_t nBufferSize)
    : CBufferedLineReader(nBufferSize), m_strBody(std::move(strBody)) {}

std::size_t CMemoryReader::Fill(char* pDest, std::size_t nCapacity) {
    // The offset never passes the size, so this cannot wrap; at the end it gives 0.
    const std::size_t nTake = std::min(nCapacity, m_strBody.size() - m_nOffset);
    std::memcpy(pDest, m_strBody.data() + m_nOffset, nTake);
    m_nOffset += nTake;
    return nTake;
}
