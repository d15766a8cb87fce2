#pragma once

#include "BufferedLineReader.h"

#include <string>

// A body held in memory, read like a network body (tests and tools).
class CMemoryReader : public CBufferedLineReader {
public:
    explicit CMemoryReader(std::string strBody, std::size_t nBufferSize = 16384);

protected:
    std::size_t Fill(char* pDest, std::size_t nCapacity) override;

private:
    std::string m_strBody;
    std::size_t m_nOffset = 0;
};
