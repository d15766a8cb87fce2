#pragma once

#include <string>
#include <string_view>

class CCrawlSession;

// The command-line tools' text form: fields separated by TAB, records by LF, and inside a
// field a backslash, TAB, LF or CR written as "\\", "\t", "\n" or "\r".
std::string EscapeField(std::string_view field);

// The whole store, host by host in table order, then the counts.
std::string DumpStore(const CCrawlSession& crawler);
