// Feeds arbitrary bytes to the GIF decoder through a file, as the picture loader does.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GIFDecoder.h"

namespace {

// One private file for the whole run, rewritten for every input and removed at exit.
struct CFuzzFile {
    CFuzzFile() {
        const char* pDir = std::getenv("TMPDIR");
        strPath = std::string(pDir != nullptr && *pDir != '\0' ? pDir : "/tmp") + "/fuzz_gif-XXXXXX";
        nDescriptor = ::mkstemp(strPath.data());
        if (nDescriptor < 0) {
            std::abort();
        }
    }
    ~CFuzzFile() {
        ::close(nDescriptor);
        ::unlink(strPath.c_str());
    }
    void Write(const std::uint8_t* pData, std::size_t nSize) const {
        if (::ftruncate(nDescriptor, 0) != 0 || ::lseek(nDescriptor, 0, SEEK_SET) != 0) {
            std::abort();
        }
        while (nSize > 0) {
            const ssize_t nWritten = ::write(nDescriptor, pData, nSize);
            if (nWritten <= 0) {
                std::abort();
            }
            pData += nWritten;
            nSize -= static_cast<std::size_t>(nWritten);
        }
    }
    std::string strPath;
    int nDescriptor = -1;
};

// A plain transcription of the decoding rules, one pixel at a time over the bytes in memory, that the
// decoder's output must match: the code stream is the sub-blocks' bytes end to end, and a malformed
// stream ends the image where it stands.
class CReferenceDecoder {
public:
    CReferenceDecoder(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    bool Decode(const std::string& strPath, std::uint32_t& nWidth, std::uint32_t& nHeight,
                std::vector<unsigned char>& aRGB, std::string& strError) {
        std::uint8_t aHead[13];
        if (!Read(aHead, 6)) {
            strError = "Error reading GIF Magic #\n" + strPath;
            return false;
        }
        if (std::memcmp(aHead, "GIF", 3) != 0) {
            strError = "Error, " + strPath + " is not a valid .GIF file";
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
        if (aHead[12] != 0 && aHead[12] != 49) {
            strError = "Non-square pixels in GIF image.\nIgnoring that fact...";
        }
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
        const std::uint32_t w = aDesc[4] | aDesc[5] << 8, h = aDesc[6] | aDesc[7] << 8;
        if (std::uint64_t{w} * h > CGIFDecoder::kMaxPixels) {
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
        aRGB.assign(std::size_t{w} * h * 3, 0);
        if (nMinCodeSize <= 11) {
            Reset(nMinCodeSize);
            const bool bInterlaced = (aDesc[8] & 0x40) != 0;
            const std::uint32_t aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
            std::uint32_t x = 0, y = 0;
            int nPass = 0;
            for (;;) {
                const int v = ReadPixel();
                if (v < 0) {
                    break;
                }
                for (int c = 0; c < 3; ++c) {
                    aRGB[(std::size_t{y} * w + x) * 3 + static_cast<std::size_t>(c)] = aTable[c][v];
                }
                if (++x < w) {
                    continue;
                }
                x = 0;
                if (!bInterlaced) {
                    if (++y >= h) {
                        break;
                    }
                    continue;
                }
                y += aStep[nPass];
                while (y >= h && nPass < 4) {
                    if (++nPass < 4) {
                        y = aStart[nPass];
                    }
                }
                if (nPass == 4) {
                    break;
                }
            }
        }
        nWidth = w;
        nHeight = h;
        return true;
    }

private:
    int Get() { return m_nPos < m_nSize ? m_pData[m_nPos++] : -1; }
    bool Read(std::uint8_t* p, std::size_t n) {
        if (m_nSize - m_nPos < n) {
            m_nPos = m_nSize;
            return false;
        }
        std::memcpy(p, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    int ReadDataBlock(std::uint8_t* pBlock) {
        const int nLength = Get();
        if (nLength < 0) {
            return -1;
        }
        return nLength > 0 && !Read(pBlock, static_cast<std::size_t>(nLength)) ? -1 : nLength;
    }
    int ReadCode(int nSize) {
        while (m_aBits.size() - m_nBit < static_cast<std::size_t>(nSize)) {
            std::uint8_t aBlock[256];
            const int nLength = m_bDone ? 0 : ReadDataBlock(aBlock);
            if (nLength <= 0) {
                m_bDone = true;
                return -1;
            }
            for (int i = 0; i < nLength * 8; ++i) {
                m_aBits.push_back((aBlock[i / 8] >> (i % 8)) & 1);
            }
        }
        int nCode = 0;
        for (int j = 0; j < nSize; ++j) {
            nCode |= m_aBits[m_nBit++] << j;
        }
        return nCode;
    }
    void Reset(int m) {
        m_nInitial = m;
        m_nClear = 1 << m;
        m_nEnd = m_nClear + 1;
        ResetTables();
        m_bFresh = true;
    }
    void ResetTables() {
        for (int k = 0; k < 4096; ++k) {
            m_aPrefix[k] = 0;
            m_aSuffix[k] = k < m_nClear ? static_cast<std::uint8_t>(k) : 0;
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
    int ReadPixel() {
        if (m_bFresh) {
            m_bFresh = false;
            int nCode;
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
        if (k >= m_nNext) {
            m_aStack.push_back(static_cast<std::uint8_t>(m_nFirst));
            k = m_nOld;
        }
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
            if (++m_nNext >= m_nLimit && m_nLimit < 4096) {
                m_nLimit *= 2;
                ++m_nCodeSize;
            }
        }
        m_nOld = nIncoming;
        const int v = m_aStack.back();
        m_aStack.pop_back();
        return v;
    }

    static inline std::uint8_t s_aGlobal[3][256] = {};
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    std::vector<std::uint8_t> m_aBits;
    std::size_t m_nBit = 0;
    bool m_bDone = false;
    bool m_bFresh = false;
    int m_nInitial = 0, m_nClear = 0, m_nEnd = 0, m_nCodeSize = 0, m_nLimit = 0, m_nNext = 0;
    int m_nFirst = 0, m_nOld = 0;
    std::uint16_t m_aPrefix[4096] = {};
    std::uint8_t m_aSuffix[4096] = {};
    std::vector<std::uint8_t> m_aStack;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static const CFuzzFile file;
    file.Write(pData, nSize);
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::unique_ptr<unsigned char[]> pPixels = decoder.GIFRead(file.strPath, nWidth, nHeight);
    std::uint32_t nRefWidth = 0;
    std::uint32_t nRefHeight = 0;
    std::vector<unsigned char> aRefRGB;
    std::string strRefError = "No Error";
    const bool bRefOk =
        CReferenceDecoder(pData, nSize).Decode(file.strPath, nRefWidth, nRefHeight, aRefRGB, strRefError);
    if (bRefOk != (pPixels != nullptr) || strRefError != decoder.m_strError || nRefWidth != nWidth ||
        nRefHeight != nHeight) {
        std::abort();
    }
    if (pPixels && std::memcmp(pPixels.get(), aRefRGB.data(), aRefRGB.size()) != 0) {
        std::abort();
    }
    return 0;
}
