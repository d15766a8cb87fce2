#pragma once

#include <array>
#include <cstdint>

class CGIFCodeReader;
class CGIFPixelWriter;

// LZW expansion of one image's code stream (codes of at most 12 bits) into colour indices.
// Entry k of the tables is the string of entry prefix[k] followed by the byte suffix[k]; codes below
// the clear code stand for themselves. A malformed stream (a minimum code size above 11, a first code
// after a reset that is not a colour index, an index above 255, a prefix chain that loops) ends the
// image where it stands; the pixels decoded so far are kept.
class CGIFLzwExpander {
public:
    // Expands codes into writer until the image is complete, an end code comes, the stream ends or
    // turns out malformed.
    void DecodeImage(CGIFCodeReader& reader, int nMinCodeSize, CGIFPixelWriter& writer);

private:
    static constexpr int kTableSize = 4096;
    static constexpr int kStackSize = 8192;

    void ResetTables();
    // Empties the table of strings after a clear code.
    void ResetCodes();
    // The first code after a reset: true when it is a colour index, which becomes the old code.
    bool TakeFirstCode(int nCode, CGIFPixelWriter& writer, bool& bComplete);
    void AddEntry(int nPrefix, std::uint8_t nSuffix, int nLength);
    int Prefix(int nCode) const {
        return nCode < m_nNextFree ? m_aPrefix[static_cast<std::size_t>(nCode)] : 0;
    }
    std::uint8_t Suffix(int nCode) const {
        return nCode < m_nNextFree ? m_aSuffix[static_cast<std::size_t>(nCode)] : 0;
    }
    // Pushes the string of nCode onto the stack by the tables alone, for a stream that has used a code
    // beyond the next free one (after which the tables no longer describe what was painted).
    // False when the prefix chain loops.
    bool PushString(int nCode);
    void FinishStream(CGIFCodeReader& reader);

    // Entries from the clear code + 2 up to the next free code hold strings; the rest read as zero
    // (see Prefix, Suffix), so a reset needs no clearing. Left uninitialised until used.
    std::array<std::uint16_t, kTableSize> m_aPrefix;
    std::array<std::uint8_t, kTableSize> m_aSuffix;
    // String length of each entry, valid while every code has been at most the next free one.
    std::array<std::uint16_t, kTableSize> m_aLength;
    std::array<std::uint8_t, kStackSize> m_aStack;
    int m_nStackTop = 0;

    int m_nInitialCodeSize = 0;
    int m_nCodeSize = 0;
    int m_nClearCode = 0;
    int m_nEndCode = 0;
    int m_nNextFree = 0;
    int m_nCodeLimit = 0;
    int m_nFirstCode = 0;
    int m_nOldCode = 0;
};
