/*
 * Finds the target and header values in the raw request lines, scanning them anew on each call.
 */
#include "TestRequest.h"

#include <cctype>

std::string CTestRequest::Target() const {
    const std::size_t nFirst = strRequestLine.find(' ');
    if (nFirst == std::string::npos)
        return {};
    const std::size_t nSecond = strRequestLine.find(' ', nFirst + 1);
    // Without a second space the rest of the line counts: "GET /a" gives "/a".
    return strRequestLine.substr(nFirst + 1,
                                 nSecond == std::string::npos ? std::string::npos : nSecond - nFirst - 1);
}

std::string CTestRequest::Header(const std::string& strName) const {
    for (const std::string& strLine : headers) {
        const std::size_t nColon = strLine.find(':');
        // Equal lengths keep the loop below inside both strings; a line without a colon gives npos
        // and is skipped here too.
        if (nColon != strName.size())
            continue;
        bool bSame = true;
        for (std::size_t i = 0; i < nColon && bSame; ++i)
            bSame = std::tolower(static_cast<unsigned char>(strLine[i])) ==
                    std::tolower(static_cast<unsigned char>(strName[i]));
        if (!bSame)
            continue;
        std::size_t nValue = nColon + 1;
        while (nValue < strLine.size() && (strLine[nValue] == ' ' || strLine[nValue] == '\t'))
            ++nValue;
        return strLine.substr(nValue);
    }
    return {};
}
