#pragma once

#include <string>

// The data in the gzip format, as a server sends a body with "Content-Encoding: gzip".
// Throws std::runtime_error when zlib fails.
std::string GzipBody(const std::string& strData);
