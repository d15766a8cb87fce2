#pragma once

#include <string>

// Runs a command line through the shell and returns what it wrote to standard output;
// nExitStatus gets pclose's status (0 for a clean exit), or -1 when nothing could be run.
std::string RunCommandOutput(const std::string& strCommand, int& nExitStatus);
