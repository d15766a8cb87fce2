#pragma once

#include <string>
#include <string_view>

// The URL as it goes on the request line or to the desktop's browser: bytes that cannot stand
// raw in a URL (space, control bytes, bytes from 0x80 and " < > \ ^ ` { | }) are
// percent-encoded, everything else is kept exactly, so no CR or LF can reach the wire and the
// server sees the object as it was built.
std::string EncodeRequestURL(std::string_view strURL);

// Whether the byte cannot stand raw in a URL on the request line: what EncodeRequestURL encodes.
bool IsUnsafeInRequestLine(unsigned char c);
