/*
 * Drains the pipe until fread returns 0, then calls pclose, which waits for the command to end and
 * yields its status.
 */
#include "CommandOutput.h"

#include <cstdio>

std::string RunCommandOutput(const std::string& strCommand, int& nExitStatus) {
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (!pPipe) {
        nExitStatus = -1;
        return {};
    }
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pPipe)) != 0;)
        out.append(buffer, n);
    nExitStatus = pclose(pPipe);
    return out;
}
