#pragma once

#include <string>

// A body read line by line: a LF ends a line and is not part of it; CRs never reach the caller.
class CLineSource {
public:
    virtual ~CLineSource() = default;

    // The next line into strLine, or false at the end of the body. May throw CTransferError.
    virtual bool ReadLine(std::string& strLine) = 0;
};
