#pragma once

#include "LineSource.h"

#include <cstddef>
#include <memory>
#include <string>

// Reads a body both as lines and as bytes through one buffer, pulling more from the derived
// class only when the buffer is used up. A line longer than kMaxLineLength is delivered as
// pieces of that length, so a body without line feeds cannot grow memory without end.
class CBufferedLineReader : public CLineSource {
public:
    static constexpr std::size_t kMaxLineLength = 8u << 20;

    explicit CBufferedLineReader(std::size_t nBufferSize = 16384);
    ~CBufferedLineReader() override;

    bool ReadLine(std::string& strLine) override;

    // Up to nCount bytes of the body into pDest; 0 at its end.
    std::size_t Read(void* pDest, std::size_t nCount);

protected:
    // Up to nCapacity more bytes of the body, 0 at its end. May throw CTransferError.
    virtual std::size_t Fill(char* pDest, std::size_t nCapacity) = 0;

    // The buffer that Fill fills, for bytes that arrive before the first read: the derived class
    // writes them at its start and says how many with Prefilled, before anything is read.
    char* GetBuffer() { return m_pBuffer.get(); }
    std::size_t GetBufferSize() const { return m_nCapacity; }
    void Prefilled(std::size_t nBytes) {
        m_nPos = 0;
        m_nEnd = nBytes;
    }

private:
    bool Refill();

    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nCapacity;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    bool m_bAtEnd = false;
};
