#pragma once

#include <string_view>

// The program's string table. Strings are looked up by number; a number without a string
// gives an empty text.
std::string_view LoadResourceString(unsigned nID);

// The status-bar prompt of a command: its string up to the first line feed (the rest is the
// tool-tip name). Empty for a command without a string.
std::string_view CommandPrompt(unsigned nID);

// Part nIndex (0 to 6) of the document template string, its parts separated by line feeds.
std::string_view DocTemplateString(unsigned nIndex);
