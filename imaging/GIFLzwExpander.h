#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CGIFCodeStream;
class CGIFPixelWriter;

// LZW expansion of one image's code stream (codes of at most 12 bits) into colour indices, laid out
// in code stream order in one buffer: first the 256 bytes 0 to 255, then the image's indices.
//
// While the stream keeps the usual rules, the string of each table entry is already in the buffer
// (the string of the code before it and the first byte of its own), so an entry is a position and a
// length there and a code is one forward copy. A stream that uses a code beyond the next free one
// makes the picture and the tables part ways; from then on, up to the next clear code, strings are
// built from prefix and suffix tables as the format describes them.
//
// A malformed stream (a minimum code size above 11, a first code after a reset that is not a colour
// index, an index above 255, a prefix chain that loops) ends the image where it stands; the pixels
// decoded so far are kept.
class CGIFLzwExpander {
public:
    // Bytes the index buffer needs past the image's indices: the longest string, spilling its copy.
    static constexpr std::size_t kSlack = 4096 + 64;
    // Bytes before the image's indices: each byte value once, the strings of the colour indices.
    static constexpr std::size_t kRootBytes = 256;

    // Expands the stream into pBuffer (kRootBytes + nPixels + kSlack bytes) until the image is
    // complete, an end code comes, or the stream ends or turns out malformed, and paints the rows
    // into writer as they complete. Returns the indices decoded, at most nPixels.
    std::size_t DecodeImage(CGIFCodeStream& stream, int nMinCodeSize, std::uint8_t* pBuffer,
                            std::size_t nPixels, CGIFPixelWriter& writer);

private:
    static constexpr int kTableSize = 4096;
    static constexpr int kStackSize = 8192;

    // Why an expansion loop handed back.
    // PAINT: the next painting is due (or the image is complete); SPECIAL_CODE: a clear code, an
    // end code or a colour index above 255 in state.nCode; IRREGULAR_CODE: a code beyond the next
    // free one in state.nCode.
    enum class EStop { GO_ON, PAINT, STREAM_END, SPECIAL_CODE, IRREGULAR_CODE, MALFORMED };

    // A table entry as a run of the index buffer.
    struct SRun {
        std::uint32_t nPos;
        // 0 for the codes that stand for no string: clear, end, colour indices above 255.
        std::uint32_t nLength;
    };

    // The decoder's working values, copied into locals by each loop and back when it hands back.
    struct SState {
        CGIFCodeStream* pStream;
        std::uint64_t nBit;
        int nCodeSize;
        int nNextFree;
        int nCodeLimit;
        int nOldCode;
        // Where the old code's string was written and its length.
        std::uint32_t nOldPos;
        std::uint32_t nOldLength;
        std::uint8_t* pBase;
        std::uint8_t* pOut;
        // Where the next painting is due, and the end of the image's indices.
        std::uint8_t* pStop;
        std::uint8_t* pEnd;
        // The code that stopped a loop, for the caller to deal with.
        int nCode;
    };

    void ResetTables(int nMinCodeSize);
    void ResetCodes(SState& state) const;
    // Reads the next code into state.nCode; false once the stream has none.
    static bool ReadCode(SState& state);
    // The first code after a reset, already read: a colour index, written and made the old code.
    EStop TakeFirstCode(SState& state) const;
    // Runs codes while the stream keeps the usual rules.
    EStop ExpandRegular(SState& state);
    // Runs codes by the prefix and suffix tables up to the next special code.
    EStop ExpandByTables(SState& state);
    // Writes the string of state.nCode by the tables.
    EStop TableCode(SState& state);
    // Fills the suffix table from the runs, for the switch to the tables.
    void BuildSuffixes(const SState& state);
    // Pushes the string of nCode onto the stack by the tables alone; false when the chain loops.
    bool PushString(SState& state, int nCode);
    void AddTableEntry(SState& state, int nPrefix, std::uint8_t nSuffix);
    int Prefix(const SState& state, int nCode) const {
        return nCode < state.nNextFree ? m_aPrefix[static_cast<std::size_t>(nCode)] : 0;
    }
    std::uint8_t Suffix(const SState& state, int nCode) const {
        return nCode < state.nNextFree ? m_aSuffix[static_cast<std::size_t>(nCode)] : 0;
    }

    int m_nClearCode = 0;
    int m_nEndCode = 0;
    int m_nInitialCodeSize = 0;
    // First byte of the last string written, for the tables' rules.
    int m_nFirstCode = 0;
    // Entry kTableSize takes the additions of a full table, which no 12-bit code can reach. Entries
    // from the clear code + 2 up to the next free code hold strings; the rest are never read (see
    // Prefix, Suffix), so a reset needs no clearing. Left uninitialised until used.
    std::array<SRun, kTableSize + 1> m_aRuns;
    std::array<std::uint16_t, kTableSize + 1> m_aPrefix;
    std::array<std::uint8_t, kTableSize + 1> m_aSuffix;
    std::array<std::uint8_t, kStackSize> m_aStack;
    int m_nStackTop = 0;
};
