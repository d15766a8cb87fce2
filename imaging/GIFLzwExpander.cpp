#include "GIFLzwExpander.h"

#include <algorithm>
#include <cstring>

#include "GIFCodeStream.h"
#include "GIFPixelWriter.h"

namespace {

// Indices decoded between two paintings: the rows painted are still in the cache.
constexpr std::size_t kPaintEvery = std::size_t{32} << 10;
constexpr std::size_t kPiece = 16;
constexpr int kMaxMinCodeSize = 11;
constexpr int kLargestIndex = 255;

// Copies a string of nLength bytes (at least 1) forward in whole pieces. It lies wholly before pDst,
// so every byte it is made of is final; the bytes stored past its end are overwritten by the
// strings that follow. A piece may overlap its own destination past the string's end, hence a
// move, which for a fixed piece is one load and one store.
inline void CopyString(std::uint8_t* pDst, const std::uint8_t* pSrc, std::uint32_t nLength) {
    for (;;) {
        std::memmove(pDst, pSrc, kPiece);
        if (nLength <= kPiece) {
            return;
        }
        nLength -= kPiece;
        pDst += kPiece;
        pSrc += kPiece;
    }
}

} // namespace

void CGIFLzwExpander::ResetTables(int nMinCodeSize) {
    m_nInitialCodeSize = nMinCodeSize;
    m_nClearCode = 1 << nMinCodeSize;
    m_nEndCode = m_nClearCode + 1;
    // Codes below the clear code stand for themselves; the clear and end entries hold nothing.
    for (int k = 0; k < m_nClearCode + 2; ++k) {
        const bool bRoot = k < m_nClearCode;
        const bool bIndex = bRoot && k <= kLargestIndex;
        const std::size_t i = static_cast<std::size_t>(k);
        m_aPrefix[i] = 0;
        m_aSuffix[i] = bRoot ? static_cast<std::uint8_t>(k) : 0;
        m_aRuns[i] = bIndex ? SRun{static_cast<std::uint32_t>(k), 1} : SRun{0, 0};
    }
}

void CGIFLzwExpander::ResetCodes(SState& state) const {
    state.nNextFree = m_nClearCode + 2;
    state.nCodeSize = m_nInitialCodeSize + 1;
    state.nCodeLimit = 2 * m_nClearCode;
}

bool CGIFLzwExpander::ReadCode(SState& state) {
    if (!state.pStream->Fetch(state.nBit, state.nCodeSize)) {
        return false;
    }
    const unsigned nMask = (1u << state.nCodeSize) - 1;
    state.nCode = static_cast<int>(CGIFCodeStream::CodeAt(state.pStream->Bytes(), state.nBit, nMask));
    state.nBit += static_cast<std::uint64_t>(state.nCodeSize);
    return true;
}

CGIFLzwExpander::EStop CGIFLzwExpander::TakeFirstCode(SState& state) const {
    // A first code must be a colour index: the table holds no strings yet.
    const int nCode = state.nCode;
    if (nCode >= m_nClearCode || nCode > kLargestIndex) {
        return EStop::MALFORMED;
    }
    *state.pOut = static_cast<std::uint8_t>(nCode);
    state.nOldCode = nCode;
    state.nOldPos = static_cast<std::uint32_t>(state.pOut - state.pBase);
    state.nOldLength = 1;
    ++state.pOut;
    return state.pOut >= state.pStop ? EStop::PAINT : EStop::GO_ON;
}

CGIFLzwExpander::EStop CGIFLzwExpander::ExpandRegular(SState& state) {
    // Every value the loop changes lives in a local until it hands back.
    CGIFCodeStream& stream = *state.pStream;
    const std::uint8_t* pBytes = stream.Bytes();
    std::uint64_t nBit = state.nBit;
    std::uint64_t nBitEnd = stream.BitCount();
    int nCodeSize = state.nCodeSize;
    unsigned nMask = (1u << nCodeSize) - 1;
    unsigned nNextFree = static_cast<unsigned>(state.nNextFree);
    unsigned nCodeLimit = static_cast<unsigned>(state.nCodeLimit);
    unsigned nOldCode = static_cast<unsigned>(state.nOldCode);
    std::uint32_t nOldPos = state.nOldPos;
    std::uint32_t nOldLength = state.nOldLength;
    std::uint8_t* const pBase = state.pBase;
    std::uint8_t* pOut = state.pOut;
    std::uint8_t* const pStop = state.pStop;
    SRun* const pRuns = m_aRuns.data();
    std::uint16_t* const pPrefix = m_aPrefix.data();

    EStop stop;
    for (;;) {
        if (nBit + static_cast<std::uint64_t>(nCodeSize) > nBitEnd) {
            if (!stream.Fetch(nBit, nCodeSize)) {
                stop = EStop::STREAM_END;
                break;
            }
            pBytes = stream.Bytes();
            nBitEnd = stream.BitCount();
        }
        const unsigned nCode = CGIFCodeStream::CodeAt(pBytes, nBit, nMask);
        nBit += static_cast<std::uint64_t>(nCodeSize);
        std::uint32_t nLength;
        if (nCode < nNextFree) {
            const SRun run = pRuns[nCode];
            nLength = run.nLength;
            if (nLength == 0) {
                state.nCode = static_cast<int>(nCode);
                stop = EStop::SPECIAL_CODE;
                break;
            }
            CopyString(pOut, pBase + run.nPos, nLength);
        } else if (nCode == nNextFree) {
            // The code being defined: the old string followed by its own first byte.
            nLength = nOldLength + 1;
            CopyString(pOut, pBase + nOldPos, nOldLength);
            pOut[nOldLength] = pBase[nOldPos];
        } else {
            state.nCode = static_cast<int>(nCode);
            stop = EStop::IRREGULAR_CODE;
            break;
        }
        // The new entry is the old string and the first byte of this one, which follows it.
        pRuns[nNextFree] = SRun{nOldPos, nOldLength + 1};
        pPrefix[nNextFree] = static_cast<std::uint16_t>(nOldCode);
        if (++nNextFree >= nCodeLimit) {
            if (nCodeLimit < static_cast<unsigned>(kTableSize)) {
                nCodeLimit *= 2;
                ++nCodeSize;
                nMask = (1u << nCodeSize) - 1;
            } else {
                // A full table takes no more entries; later additions land in the spare entry.
                nNextFree = kTableSize;
            }
        }
        nOldCode = nCode;
        nOldPos = static_cast<std::uint32_t>(pOut - pBase);
        nOldLength = nLength;
        pOut += nLength;
        if (pOut >= pStop) {
            stop = EStop::PAINT;
            break;
        }
    }

    state.nBit = nBit;
    state.nCodeSize = nCodeSize;
    state.nNextFree = static_cast<int>(nNextFree);
    state.nCodeLimit = static_cast<int>(nCodeLimit);
    state.nOldCode = static_cast<int>(nOldCode);
    state.nOldPos = nOldPos;
    state.nOldLength = nOldLength;
    state.pOut = pOut;
    return stop;
}

void CGIFLzwExpander::BuildSuffixes(const SState& state) {
    for (int k = m_nClearCode + 2; k < state.nNextFree; ++k) {
        const SRun& run = m_aRuns[static_cast<std::size_t>(k)];
        m_aSuffix[static_cast<std::size_t>(k)] = state.pBase[run.nPos + run.nLength - 1];
    }
    m_nFirstCode = state.pBase[state.nOldPos];
}

void CGIFLzwExpander::AddTableEntry(SState& state, int nPrefix, std::uint8_t nSuffix) {
    if (state.nNextFree >= kTableSize) {
        return;
    }
    const std::size_t nEntry = static_cast<std::size_t>(state.nNextFree);
    m_aPrefix[nEntry] = static_cast<std::uint16_t>(nPrefix);
    m_aSuffix[nEntry] = nSuffix;
    if (++state.nNextFree >= state.nCodeLimit && state.nCodeLimit < kTableSize) {
        state.nCodeLimit *= 2;
        ++state.nCodeSize;
    }
}

bool CGIFLzwExpander::PushString(SState& state, int nCode) {
    const int nIncoming = nCode;
    m_nStackTop = 0;
    if (nCode >= state.nNextFree) {
        m_aStack[static_cast<std::size_t>(m_nStackTop++)] = static_cast<std::uint8_t>(m_nFirstCode);
        nCode = state.nOldCode;
    }
    while (nCode >= m_nClearCode) {
        // A chain longer than the stack can only be a loop.
        if (m_nStackTop >= kStackSize) {
            return false;
        }
        m_aStack[static_cast<std::size_t>(m_nStackTop++)] = Suffix(state, nCode);
        if (Prefix(state, nCode) == nCode) {
            return false;
        }
        nCode = Prefix(state, nCode);
    }
    if (m_nStackTop >= kStackSize) {
        return false;
    }
    m_nFirstCode = Suffix(state, nCode);
    m_aStack[static_cast<std::size_t>(m_nStackTop++)] = static_cast<std::uint8_t>(m_nFirstCode);
    AddTableEntry(state, state.nOldCode, static_cast<std::uint8_t>(m_nFirstCode));
    state.nOldCode = nIncoming;
    return true;
}

CGIFLzwExpander::EStop CGIFLzwExpander::TableCode(SState& state) {
    if (!PushString(state, state.nCode)) {
        return EStop::MALFORMED;
    }
    // The stack holds the string last byte first.
    const std::size_t nRoom = static_cast<std::size_t>(state.pEnd - state.pOut);
    const std::size_t nCount = std::min(static_cast<std::size_t>(m_nStackTop), nRoom);
    for (std::size_t i = 0; i < nCount; ++i) {
        state.pOut[i] = m_aStack[static_cast<std::size_t>(m_nStackTop) - 1 - i];
    }
    state.pOut += nCount;
    return state.pOut >= state.pStop ? EStop::PAINT : EStop::GO_ON;
}

CGIFLzwExpander::EStop CGIFLzwExpander::ExpandByTables(SState& state) {
    for (;;) {
        if (!ReadCode(state)) {
            return EStop::STREAM_END;
        }
        const int nCode = state.nCode;
        if (nCode == m_nClearCode || nCode == m_nEndCode || (nCode < m_nClearCode && nCode > kLargestIndex)) {
            return EStop::SPECIAL_CODE;
        }
        const EStop stop = TableCode(state);
        if (stop != EStop::GO_ON) {
            return stop;
        }
    }
}

std::size_t CGIFLzwExpander::DecodeImage(CGIFCodeStream& stream, int nMinCodeSize, std::uint8_t* pBuffer,
                                         std::size_t nPixels, CGIFPixelWriter& writer) {
    // Beyond 11 bits the clear code itself would lie past the tables.
    if (nMinCodeSize > kMaxMinCodeSize) {
        return 0;
    }
    ResetTables(nMinCodeSize);
    for (std::size_t k = 0; k < kRootBytes; ++k) {
        pBuffer[k] = static_cast<std::uint8_t>(k);
    }
    std::uint8_t* const pIndices = pBuffer + kRootBytes;
    SState state{};
    state.pStream = &stream;
    state.pBase = pBuffer;
    state.pOut = pIndices;
    state.pEnd = pIndices + nPixels;
    state.pStop = std::min(state.pEnd, pIndices + kPaintEvery);
    ResetCodes(state);

    // Clear codes before the first code are passed over; after one in the stream, the next code is
    // the first.
    do {
        if (!ReadCode(state)) {
            return 0;
        }
    } while (state.nCode == m_nClearCode);
    EStop stop = TakeFirstCode(state);
    // Set by a code beyond the next free one, until the next clear code.
    bool bByTables = false;
    for (;;) {
        if (stop == EStop::GO_ON) {
            stop = bByTables ? ExpandByTables(state) : ExpandRegular(state);
        }
        if (stop == EStop::PAINT) {
            if (state.pOut >= state.pEnd) {
                break;
            }
            writer.PaintRows(pIndices, static_cast<std::size_t>(state.pOut - pIndices));
            state.pStop = std::min(state.pEnd, state.pOut + kPaintEvery);
            stop = EStop::GO_ON;
        } else if (stop == EStop::IRREGULAR_CODE) {
            BuildSuffixes(state);
            bByTables = true;
            stop = TableCode(state);
        } else if (stop == EStop::SPECIAL_CODE && state.nCode == m_nClearCode) {
            ResetCodes(state);
            bByTables = false;
            stop = ReadCode(state) ? TakeFirstCode(state) : EStop::STREAM_END;
        } else if (stop != EStop::GO_ON) {
            // The end code, a colour index above 255, a malformed or an exhausted stream.
            break;
        }
    }
    return std::min(static_cast<std::size_t>(state.pOut - pIndices), nPixels);
}
