#pragma once

#include <string_view>

// Diagnostic trace: written to standard error in debug builds, dropped in release builds.
void Trace(std::string_view text);

// Whether this build writes traces.
bool IsTraceEnabled();
