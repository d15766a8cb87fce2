#pragma once

#include <string>
#include <string_view>

// An attribute value with its character references replaced by the characters they stand for,
// in UTF-8: numeric ones (with or without their ';') and the named ones a URL can hold (with
// their ';'). Anything else is kept as written.
std::string DecodeCharacterReferences(std::string_view value);
