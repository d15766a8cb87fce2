#include "GIFLzwExpander.h"

#include "GIFCodeReader.h"
#include "GIFPixelWriter.h"

void CGIFLzwExpander::ResetTables() {
    // Codes below the clear code stand for themselves; the clear and end entries hold nothing.
    for (int k = 0; k < m_nClearCode + 2; ++k) {
        const bool bRoot = k < m_nClearCode;
        m_aPrefix[static_cast<std::size_t>(k)] = 0;
        m_aSuffix[static_cast<std::size_t>(k)] = bRoot ? static_cast<std::uint8_t>(k) : 0;
        m_aLength[static_cast<std::size_t>(k)] = bRoot ? 1 : 0;
    }
    ResetCodes();
}

void CGIFLzwExpander::ResetCodes() {
    m_nNextFree = m_nClearCode + 2;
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

void CGIFLzwExpander::AddEntry(int nPrefix, std::uint8_t nSuffix, int nLength) {
    if (m_nNextFree >= kTableSize) {
        return;
    }
    const std::size_t nEntry = static_cast<std::size_t>(m_nNextFree);
    m_aPrefix[nEntry] = static_cast<std::uint16_t>(nPrefix);
    m_aSuffix[nEntry] = nSuffix;
    m_aLength[nEntry] = static_cast<std::uint16_t>(nLength);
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
            AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode),
                     m_aLength[static_cast<std::size_t>(m_nOldCode)] + 1);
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
            AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode),
                     m_aLength[static_cast<std::size_t>(m_nOldCode)] + 1);
        }
        m_nOldCode = nCode;
        bComplete = writer.Advance(static_cast<std::size_t>(nLength));
    }
    FinishStream(reader);
}

bool CGIFLzwExpander::PushString(int nCode) {
    const int nIncoming = nCode;
    if (nCode >= m_nNextFree) {
        m_aStack[static_cast<std::size_t>(m_nStackTop++)] = static_cast<std::uint8_t>(m_nFirstCode);
        nCode = m_nOldCode;
    }
    while (nCode >= m_nClearCode) {
        // A chain longer than the stack can only be a loop.
        if (m_nStackTop >= kStackSize) {
            return false;
        }
        m_aStack[static_cast<std::size_t>(m_nStackTop++)] = Suffix(nCode);
        if (Prefix(nCode) == nCode) {
            return false;
        }
        nCode = Prefix(nCode);
    }
    if (m_nStackTop >= kStackSize) {
        return false;
    }
    m_nFirstCode = Suffix(nCode);
    m_aStack[static_cast<std::size_t>(m_nStackTop++)] = static_cast<std::uint8_t>(m_nFirstCode);
    // String lengths are of no use once the tables and the picture part ways.
    AddEntry(m_nOldCode, static_cast<std::uint8_t>(m_nFirstCode), 0);
    m_nOldCode = nIncoming;
    return true;
}

void CGIFLzwExpander::FinishStream(CGIFCodeReader& reader) {
    // One more code, as after the last pixel of a well-formed image: its end code and terminator.
    if (reader.ReadCode(m_nCodeSize) == m_nEndCode) {
        reader.SkipRemainingBlocks();
    }
}
