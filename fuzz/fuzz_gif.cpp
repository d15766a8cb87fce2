// Feeds arbitrary bytes to the GIF decoder from memory and checks every pixel against a plain model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GIFDecoder.h"

namespace {

// Pictures the fuzzer may claim are kept to a megapixel, so that no input spends its time
// allocating and clearing.
constexpr std::uint64_t kFuzzMaxPixels = 1048576;
// What the error texts name in place of a path.
const std::string kInputName = "fuzz input";

// A plain transcription of the decoding rules, one pixel at a time over the bytes in memory, that the
// decoder's output must match: the code stream is the sub-blocks' bytes end to end, and a malformed
// stream ends the image where it stands. Each pixel is checked in place against the decoder's
// picture, and every pixel the stream never reaches must be black.
class CReferenceDecoder {
public:
    CReferenceDecoder(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    // Decodes by the rules; pPixels is the decoder's picture of nPixelsWidth x nPixelsHeight (null
    // when it failed). Differs() tells afterwards whether that picture disagreed.
    bool Decode(const std::string& strName, const unsigned char* pPixels, std::uint32_t nPixelsWidth,
                std::uint32_t nPixelsHeight, std::uint32_t& nWidth, std::uint32_t& nHeight,
                std::string& strError) {
        std::uint8_t aHead[13];
        if (!Read(aHead, 6)) {
            strError = "Error reading GIF Magic #\n" + strName;
            return false;
        }
        if (std::memcmp(aHead, "GIF", 3) != 0) {
            strError = "Error, " + strName + " is not a valid .GIF file";
            return false;
        }
        if (std::memcmp(aHead + 3, "87a", 3) != 0 && std::memcmp(aHead + 3, "89a", 3) != 0) {
            strError = "Error, Bad GIF Version number";
            return false;
        }
        if (!Read(aHead + 6, 7)) {
            strError = "Error, failed to GIF read screen descriptor.\nGiving up";
            return false;
        }
        if (aHead[10] & 0x80) {
            // The low three bits give the table size: 0 means 2 << 0 = 2 entries, 7 means 2 << 7 =
            // 256, which just fills a row of s_aGlobal.
            const int nEntries = 2 << (aHead[10] & 7);
            for (int i = 0; i < nEntries; ++i) {
                std::uint8_t aRGBEntry[3];
                if (!Read(aRGBEntry, 3)) {
                    strError = "Error reading GIF colormap";
                    return false;
                }
                for (int c = 0; c < 3; ++c) {
                    s_aGlobal[c][i] = aRGBEntry[c];
                }
            }
        }
        // Not a failure: decoding goes on and this text stays in strError, where a later failure
        // overwrites it.
        if (aHead[12] != 0 && aHead[12] != 49) {
            strError = "Non-square pixels in GIF image.\nIgnoring that fact...";
        }
        // Scans for the ',' that starts an image, skipping other bytes; after '!' one more byte
        // and the sub-blocks are consumed. A sub-block cut short moves the position to the end, so
        // the next Get() gives -1 and the scan fails.
        for (;;) {
            const int nByte = Get();
            if (nByte < 0) {
                strError = "Unexpected EOF in GIF.\nGiving up";
                return false;
            }
            if (nByte == '!') {
                if (Get() < 0) {
                    strError = "Error on extension read.\nGiving up";
                    return false;
                }
                std::uint8_t aBlock[256];
                while (ReadDataBlock(aBlock) > 0) {
                }
            } else if (nByte == ',') {
                break;
            }
        }
        std::uint8_t aDesc[9];
        if (!Read(aDesc, 9) || (aDesc[4] | aDesc[5]) == 0 || (aDesc[6] | aDesc[7]) == 0) {
            strError = "Error on dimension read\nGiving up";
            return false;
        }
        // Both are stored low byte first: bytes 44 and 1 make 44 + 256 = 300. The limit below is
        // inclusive, so 1024 x 1024 = 1048576 passes, and it also keeps IsBlack() within its
        // buffer.
        const std::uint32_t w = aDesc[4] | aDesc[5] << 8, h = aDesc[6] | aDesc[7] << 8;
        if (std::uint64_t{w} * h > kFuzzMaxPixels) {
            strError = "Out of Memory in GIFRead";
            return false;
        }
        std::uint8_t aTable[3][256] = {};
        bool bLocal = (aDesc[8] & 0x80) != 0;
        if (bLocal) {
            for (int i = 0; i < 1 << ((aDesc[8] & 7) + 1); ++i) {
                std::uint8_t aRGBEntry[3];
                if (!Read(aRGBEntry, 3)) {
                    strError = "Error reading GIF colormap\nGiving up";
                    return false;
                }
                for (int c = 0; c < 3; ++c) {
                    aTable[c][i] = aRGBEntry[c];
                }
            }
        } else {
            std::memcpy(aTable, s_aGlobal, sizeof aTable);
        }
        const int nMinCodeSize = Get();
        if (nMinCodeSize < 0) {
            strError = bLocal ? "Error reading GIF file\nLocalColorMap\nGiving up"
                              : "Error reading GIF file\nGIFScreen Colormap\nGiving up";
            return false;
        }
        nWidth = w;
        nHeight = h;
        // Stops before a pixel is read, since the walk below indexes pPixels by w and h and would
        // run outside a smaller picture.
        if (pPixels == nullptr || w != nPixelsWidth || h != nPixelsHeight) {
            m_bDiffers = true;
            return true;
        }
        const bool bInterlaced = (aDesc[8] & 0x40) != 0;
        std::uint32_t x = 0, y = 0;
        int nPass = 0;
        bool bComplete = false;
        // With at most 11 the clear code is at most 2048 and codes start at 12 bits or fewer,
        // which the 4096-entry tables hold. A larger value decodes nothing, so the black check
        // covers the picture from its first pixel.
        if (nMinCodeSize <= 11) {
            Reset(nMinCodeSize);
            for (;;) {
                const int v = ReadPixel();
                if (v < 0) {
                    break;
                }
                const unsigned char* pPixel = pPixels + (std::size_t{y} * w + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    if (pPixel[c] != aTable[c][v]) {
                        m_bDiffers = true;
                    }
                }
                if (++x < w) {
                    continue;
                }
                x = 0;
                if (!NextRow(bInterlaced, h, y, nPass)) {
                    bComplete = true;
                    break;
                }
            }
        }
        // Every pixel from where the stream stopped on, in stream order, is black.
        if (!bComplete) {
            const std::size_t nRow = std::size_t{w} * 3;
            if (!IsBlack(pPixels + y * nRow + std::size_t{x} * 3, nRow - std::size_t{x} * 3)) {
                m_bDiffers = true;
            }
            if (!bInterlaced) {
                if (!IsBlack(pPixels + (std::size_t{y} + 1) * nRow, (h - y - 1) * nRow)) {
                    m_bDiffers = true;
                }
            } else {
                while (NextRow(bInterlaced, h, y, nPass)) {
                    if (!IsBlack(pPixels + y * nRow, nRow)) {
                        m_bDiffers = true;
                    }
                }
            }
        }
        return true;
    }

    bool Differs() const { return m_bDiffers; }

private:
    // Moves to the next row in stream order: row by row, or by the four interlace passes. False when
    // there is none.
    static bool NextRow(bool bInterlaced, std::uint32_t h, std::uint32_t& y, int& nPass) {
        // With h = 10 the interlaced order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static constexpr std::uint32_t aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
        if (!bInterlaced) {
            return ++y < h;
        }
        y += aStep[nPass];
        // A loop, because a low picture has empty passes: with h = 1 the starts 4, 2 and 1 are all
        // rejected and nPass reaches 4.
        while (y >= h) {
            if (++nPass == 4) {
                return false;
            }
            y = aStart[nPass];
        }
        return true;
    }
    static bool IsBlack(const unsigned char* p, std::size_t n) {
        static const std::vector<unsigned char> aBlack(kFuzzMaxPixels * 3, 0);
        return std::memcmp(p, aBlack.data(), n) == 0;
    }
    int Get() { return m_nPos < m_nSize ? m_pData[m_nPos++] : -1; }
    bool Read(std::uint8_t* p, std::size_t n) {
        // m_nPos never exceeds m_nSize, so the subtraction cannot wrap. A short read uses up the
        // input, which makes each later Get() return -1.
        if (m_nSize - m_nPos < n) {
            m_nPos = m_nSize;
            return false;
        }
        std::memcpy(p, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    // Returns the length, 0 for the terminating block, or -1 when the input runs out. A length is
    // at most 255, so 256 bytes suffice.
    int ReadDataBlock(std::uint8_t* pBlock) {
        const int nLength = Get();
        if (nLength < 0) {
            return -1;
        }
        return nLength > 0 && !Read(pBlock, static_cast<std::size_t>(nLength)) ? -1 : nLength;
    }
    // The next byte of the sub-blocks end to end, or -1 once they end or one cannot be read whole.
    int NextStreamByte() {
        while (m_nBlockPos == m_nBlockLength) {
            const int nLength = m_bDone ? 0 : ReadDataBlock(m_aBlock);
            if (nLength <= 0) {
                m_bDone = true;
                return -1;
            }
            m_nBlockLength = nLength;
            m_nBlockPos = 0;
        }
        return m_aBlock[m_nBlockPos++];
    }
    // Codes are packed least significant bit first.
    int ReadCode(int nSize) {
        // At most 11 bits are left over when a byte is added, so m_uBits holds 19 at most. With
        // nSize 3, byte 0x8C (10001100) gives code 4, then 1, and leaves two bits for the next
        // code.
        while (m_nBitCount < nSize) {
            const int nByte = NextStreamByte();
            if (nByte < 0) {
                return -1;
            }
            m_uBits |= static_cast<std::uint32_t>(nByte) << m_nBitCount;
            m_nBitCount += 8;
        }
        const int nCode = static_cast<int>(m_uBits & ((1u << nSize) - 1));
        m_uBits >>= nSize;
        m_nBitCount -= nSize;
        return nCode;
    }
    void Reset(int m) {
        m_nInitial = m;
        m_nClear = 1 << m;
        m_nEnd = m_nClear + 1;
        ResetTables();
        m_bFresh = true;
    }
    // New entries start two past m_nClear, as it and m_nEnd are reserved. With m_nInitial 2 that
    // is clear 4, end 5, next 6, 3-bit codes and a limit of 8. Bits already buffered stay, as the
    // stream continues across a clear.
    void ResetTables() {
        std::memset(m_aPrefix, 0, sizeof m_aPrefix);
        std::memset(m_aSuffix, 0, sizeof m_aSuffix);
        for (int k = 0; k < m_nClear; ++k) {
            m_aSuffix[k] = static_cast<std::uint8_t>(k);
        }
        m_nCodeSize = m_nInitial + 1;
        m_nLimit = 2 * m_nClear;
        m_nNext = m_nClear + 2;
        m_aStack.clear();
    }
    // The first code after a reset must be a colour index.
    int First(int nCode) {
        if (nCode < 0 || nCode >= m_nClear || nCode > 255) {
            return -1;
        }
        m_nFirst = m_nOld = nCode;
        return nCode;
    }
    // Returns one colour index per call, or a negative value when the image ends. A code expands
    // to a string of indices; they wait on m_aStack, and later calls drain it before another code
    // is read.
    int ReadPixel() {
        if (m_bFresh) {
            m_bFresh = false;
            int nCode;
            // Repeated clear codes are skipped at the very start; later, a clear code followed by
            // another ends the image, since First() rejects it.
            do {
                nCode = ReadCode(m_nCodeSize);
            } while (nCode == m_nClear);
            return First(nCode);
        }
        if (!m_aStack.empty()) {
            const int v = m_aStack.back();
            m_aStack.pop_back();
            return v;
        }
        int k = ReadCode(m_nCodeSize);
        if (k < 0) {
            return k;
        }
        if (k == m_nClear) {
            ResetTables();
            return First(ReadCode(m_nCodeSize));
        }
        if (k == m_nEnd) {
            return -2;
        }
        if (k < m_nClear && k > 255) {
            return -1;
        }
        const int nIncoming = k;
        // A code not yet in the table stands for the previous string plus its own first colour.
        // With m_nInitial 2 and codes 4, 1, 6: 1 gives one pixel, then 6 is not below m_nNext (6),
        // so 1 is pushed, k becomes 1 and two more pixels of 1 come out.
        if (k >= m_nNext) {
            m_aStack.push_back(static_cast<std::uint8_t>(m_nFirst));
            k = m_nOld;
        }
        // Follows the prefixes down to a root, pushing the last colour first so that popping gives
        // stream order. The size limit and the self-reference test end a chain that would not.
        while (k >= m_nClear) {
            if (m_aStack.size() >= 8192) {
                return -1;
            }
            m_aStack.push_back(m_aSuffix[k]);
            if (m_aPrefix[k] == k) {
                return -1;
            }
            k = m_aPrefix[k];
        }
        if (m_aStack.size() >= 8192) {
            return -1;
        }
        m_nFirst = m_aSuffix[k];
        m_aStack.push_back(static_cast<std::uint8_t>(m_nFirst));
        if (m_nNext < 4096) {
            m_aPrefix[m_nNext] = static_cast<std::uint16_t>(m_nOld);
            m_aSuffix[m_nNext] = static_cast<std::uint8_t>(m_nFirst);
            // With m_nInitial 2, two new entries take m_nNext from 6 to 8, so codes grow to 4 bits
            // and the limit to 16. Once the limit is 4096 the width stays at 12 bits until a
            // clear.
            if (++m_nNext >= m_nLimit && m_nLimit < 4096) {
                m_nLimit *= 2;
                ++m_nCodeSize;
            }
        }
        // The code as read, not k, which the walk may have changed to a root.
        m_nOld = nIncoming;
        const int v = m_aStack.back();
        m_aStack.pop_back();
        return v;
    }

    // Static, so it outlives each input: an image with neither a local nor a global table uses
    // colours left by an earlier input, and a short global table replaces just its own entries.
    static inline std::uint8_t s_aGlobal[3][256] = {};
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    std::uint8_t m_aBlock[256] = {};
    int m_nBlockLength = 0;
    int m_nBlockPos = 0;
    std::uint32_t m_uBits = 0;
    int m_nBitCount = 0;
    bool m_bDone = false;
    bool m_bDiffers = false;
    bool m_bFresh = false;
    int m_nInitial = 0, m_nClear = 0, m_nEnd = 0, m_nCodeSize = 0, m_nLimit = 0, m_nNext = 0;
    int m_nFirst = 0, m_nOld = 0;
    std::uint16_t m_aPrefix[4096] = {};
    std::uint8_t m_aSuffix[4096] = {};
    std::vector<std::uint8_t> m_aStack;
};

} // namespace

// Runs the decoder first, as the reference checks its picture in place, then demands the same
// outcome, error text and size from both. When both fail, the sizes must still be 0, as set here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CGIFDecoder decoder(kFuzzMaxPixels);
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::unique_ptr<unsigned char[]> pPixels =
        decoder.GIFReadMemory(std::span(pData, nSize), kInputName, nWidth, nHeight);
    std::uint32_t nRefWidth = 0;
    std::uint32_t nRefHeight = 0;
    std::string strRefError = "No Error";
    CReferenceDecoder reference(pData, nSize);
    const bool bRefOk =
        reference.Decode(kInputName, pPixels.get(), nWidth, nHeight, nRefWidth, nRefHeight, strRefError);
    if (bRefOk != (pPixels != nullptr) || strRefError != decoder.m_strError || nRefWidth != nWidth ||
        nRefHeight != nHeight || reference.Differs()) {
        std::abort();
    }
    return 0;
}
