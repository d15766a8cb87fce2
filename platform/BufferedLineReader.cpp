/*
 * Serves lines and raw bytes from one buffer, whose unread part lies between m_nPos and m_nEnd.
 * ReadLine and Read advance the same position, so calls to them can be mixed without losing bytes.
 * Once Fill has returned 0, m_bAtEnd stays set and Fill is not called again.
 */
#include "BufferedLineReader.h"

#include <algorithm>
#include <cstring>

// Only bytes that Fill wrote are ever read, so the buffer starts uncleared: clearing it cost more
// than receiving a small page.
CBufferedLineReader::CBufferedLineReader(std::size_t nBufferSize)
    : m_pBuffer(std::make_unique_for_overwrite<char[]>(nBufferSize)), m_nCapacity(nBufferSize) {}

CBufferedLineReader::~CBufferedLineReader() = default;

// Overwrites the buffer from its start, so it may be called only when m_nPos has reached m_nEnd.
bool CBufferedLineReader::Refill() {
    if (m_bAtEnd)
        return false;
    const std::size_t nRead = Fill(m_pBuffer.get(), m_nCapacity);
    if (nRead == 0) {
        m_bAtEnd = true;
        return false;
    }
    m_nPos = 0;
    m_nEnd = nRead;
    return true;
}

bool CBufferedLineReader::ReadLine(std::string& strLine) {
    strLine.clear();
    bool bAnyByte = false;
    for (;;) {
        // A last line without a line feed still counts. bAnyByte decides rather than strLine,
        // which is also empty for a blank line or a lone carriage return.
        if (m_nPos == m_nEnd && !Refill())
            return bAnyByte;
        bAnyByte = true;
        const char* const pBase = m_pBuffer.get();
        const char* p = pBase + m_nPos;
        const char* const pEnd = pBase + m_nEnd;
        const auto* pLF = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* const pSegmentEnd = pLF ? pLF : pEnd;
        while (p < pSegmentEnd) {
            // Carriage returns are dropped wherever they stand: "a\rb\r\n" gives "ab".
            if (*p == '\r') {
                ++p;
                continue;
            }
            // Reached only with another byte waiting, so a line of exactly kMaxLineLength bytes is
            // not followed by an empty piece. That byte stays unread and starts the next piece.
            if (strLine.size() == kMaxLineLength) {
                m_nPos = static_cast<std::size_t>(p - pBase);
                return true;
            }
            const auto* pCR =
                static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(pSegmentEnd - p)));
            const char* const pRunEnd = pCR ? pCR : pSegmentEnd;
            const std::size_t nTake =
                std::min(static_cast<std::size_t>(pRunEnd - p), kMaxLineLength - strLine.size());
            strLine.append(p, nTake);
            p += nTake;
        }
        if (pLF) {
            m_nPos = static_cast<std::size_t>(pLF + 1 - pBase);
            return true;
        }
        // No line feed in the buffer: all of it is used, and the line goes on after the next
        // Refill.
        m_nPos = m_nEnd;
    }
}

std::size_t CBufferedLineReader::Read(void* pDest, std::size_t nCount) {
    if (nCount == 0)
        return 0;
    // Buffered bytes go first and are not topped up: with 10 left and nCount 100, the call returns
    // 10.
    if (m_nPos < m_nEnd) {
        const std::size_t nTake = std::min(nCount, m_nEnd - m_nPos);
        std::memcpy(pDest, m_pBuffer.get() + m_nPos, nTake);
        m_nPos += nTake;
        return nTake;
    }
    if (m_bAtEnd)
        return 0;
    // With the buffer used up, Fill writes straight into pDest, which saves a copy.
    const std::size_t nRead = Fill(static_cast<char*>(pDest), nCount);
    if (nRead == 0)
        m_bAtEnd = true;
    return nRead;
}
