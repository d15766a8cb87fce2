#pragma once

#include "BufferedLineReader.h"

#include <string>

// A body read from a local file, one buffer at a time.
class CFileReader : public CBufferedLineReader {
public:
    CFileReader();
    ~CFileReader() override;
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // False with errno set when the file cannot be opened for reading.
    bool Open(const std::string& strPath);

protected:
    std::size_t Fill(char* pDest, std::size_t nCapacity) override;

private:
    int m_fd = -1;
};
