#pragma once

#include <string>
#include <string_view>

// The command-line tools' text form: fields separated by TAB, records by LF, and inside a
// field a backslash, TAB, LF or CR written as "\\", "\t", "\n" or "\r". Apart from the store
// dump, so that a tool that only escapes fields links nothing of the crawler.
std::string EscapeField(std::string_view field);
