#include "GIFLzwExpander.h"

#include <algorithm>

#include "GIFCodeReader.h"
#include "GIFPixelWriter.h"

void CGIFLzwExpander::ResetTables() {
    for (int k = 0; k < kTableSize; ++k) {
        const bool bRoot = k < m_nClearCode;
        m_aPrefix[k] = 0;
        m_aSuffix[k] = bRoot ? static_cast<std::uint8_t>(k) : 0;
        m_aLength[k] = bRoot ? 1 : 0;
    }
    m_nNextFree = m_nClearCode + 2;
    m_nCodeSize = m_nInitialCodeSize + 1;
    m_nCodeLimit = 2 * m_nClearCode;
    m_nStackTop = 0;
}

void CGIFLzwExpander::ResetCodes() {
    // Only entries from the clear code + 2 up to the next free one have been written since the last reset.
    const int nFirst = m_nClearCode + 2;
    if (m_nNextFree > nFirst) {
        std::fill(m_aPrefix.begin() + nFirst, m_aPrefix.begin() + m_nNextFree, 0);
        std::fill(m_aSuffix.begin() + nFirst, m_aSuffix.begin() + m_nNextFree, 0);
        std::fill(m_aLength.begin() + nFirst, m_aLength.begin() + m_nNextFree, 0);
    }
    m_nNextFree = nFirst;
    m_nCodeSize = m_nInitialCodeSize + 1;
    m_nCodeLimit = 2 * m_nClearCode;
    m_nStackTop = 0;
}

bool CGIFLzwExpander::TakeFirstCode(int nCode, CGIFPixelWriter& writer, bool& bComplete) {
    // A first code must be a colour index: the table holds no strings yet.
    if (nCode < 0 || nCode >= m_nClearCode || nCode > 255) {
        return false;
    }
    m_nFirstCode = m_nOldCode = nCode;
    bComplete = writer.Put(static_cast<std::uint8_t>(nCode));
    return true;
}

void CGIFLzwExpander::AddEntry(int nPrefix, std::uint8_t nSuffix) {
    if (m_nNextFree >= kTableSize) {
        return;
    }
    m_aPrefix[m_nNextFree] = static_cast<std::uint16_t>(nPrefix);
    m_aSuffix[m_nNextFree] = nSuffix;
    m_aLength[m_nNextFree] = static_cast<std::uint16_t>(m_aLength[nPrefix] + 1);
    if (++m_nNextFree >= m_nCodeLimit && m_nCodeLimit < kTableSize) {
        m_nCodeLimit *= 2;
        ++m_nCodeSize;
    }
}

void CGIFLzwExpander::DecodeImage(CGIFCodeReader& reader, int nMinCodeSize, CGIFPixelWriter& writer) {
    reader.Reset();
    // Beyond 11 bits the clear code itself would lie past the tables.
    if (nMinCodeSize > 11) {
        return;
    }
    m_nInitialCodeSize = nMinCodeSize;
    m_nClearCode = 1 << nMinCodeSize;
    m_nEndCode = m_nClearCode + 1;
    ResetTables();

    int nCode;
    do {
        nCode = reader.ReadCode(m_nCodeSize);
    } while (nCode == m_nClearCode);
    bool bComplete = false;
    if (!TakeFirstCode(nCode, writer, bComplete)) {
        return;
    }
    // Set by a code beyond the next free one, until the next clear code.
    bool bIrregular = false;
    while (!bComplete) {
        nCode = reader.ReadCode(m_nCodeSize);
        if (nCode < 0) {
            return;
        }
        if (nCode == m_nClearCode) {
            ResetCodes();
            bIrregular = false;
            if (!TakeFirstCode(reader.ReadCode(m_nCodeSize), writer, bComplete)) {
                return;
            }
            continue;
        }
        if (nCode == m_nEndCode) {
            reader.SkipRemainingBlocks();
            return;
        }
        if (nCode < m_nClearCode && nCode > 255) {
            return;
        }
        bIrregular = bIrregular || nCode > m_nNextFree;
        if (bIrregular) {
            if (!PushString(nCode)) {
                return;
            }
            while (m_nStackTop > 0 && !bComplete) {
                bComplete = writer.Put(m_aStack[static_cast<std::size_t>(--m_nStackTop)]);
            }
            continue;
        }
        const bool bNewString = nCode == m_nNextFree;
        if (bNewString) {
            // The code being defined: the old string followed by its own first byte.
            AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode));
        }
        // Written back to front by walking the prefix chain.
        const int nLength = m_aLength[static_cast<std::size_t>(nCode)];
        std::uint8_t* pEnd = writer.Tail() + nLength;
        int nWalk = nCode;
        for (int i = nLength; i > 0; --i) {
            *--pEnd = m_aSuffix[static_cast<std::size_t>(nWalk)];
            nWalk = m_aPrefix[static_cast<std::size_t>(nWalk)];
        }
        m_nFirstCode = *pEnd;
        if (!bNewString) {
            AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode));
        }
        m_nOldCode = nCode;
        bComplete = writer.Advance(static_cast<std::size_t>(nLength));
    }
    FinishStream(reader);
}

bool CGIFLzwExpander::PushString(int nCode) {
    const int nIncoming = nCode;
    if (nCode >= m_nNextFree) {
        m_aStack[m_nStackTop++] = static_cast<std::uint8_t>(m_nFirstCode);
        nCode = m_nOldCode;
    }
    while (nCode >= m_nClearCode) {
        // A chain longer than the stack can only be a loop.
        if (m_nStackTop >= kStackSize) {
            return false;
        }
        m_aStack[m_nStackTop++] = m_aSuffix[nCode];
        if (m_aPrefix[nCode] == nCode) {
            return false;
        }
        nCode = m_aPrefix[nCode];
    }
    if (m_nStackTop >= kStackSize) {
        return false;
    }
    m_nFirstCode = m_aSuffix[nCode];
    m_aStack[m_nStackTop++] = static_cast<std::uint8_t>(m_nFirstCode);
    AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode));
    m_nOldCode = nIncoming;
    return true;
}

void CGIFLzwExpander::FinishStream(CGIFCodeReader& reader) {
    // One more code, as after the last pixel of a well-formed image: its end code and terminator.
    if (reader.ReadCode(m_nCodeSize) == m_nEndCode) {
        reader.SkipRemainingBlocks();
    }
}
