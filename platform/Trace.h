#pragma once

#include <string_view>

// Diagnostic trace: written to standard error when tracing is on, dropped otherwise. Debug
// builds trace from the start; a release build traces once it is switched on.
void Trace(std::string_view text);

// Whether traces are written now.
bool IsTraceEnabled();

// Switches tracing on or off for the whole process, for instance from a command-line option.
void SetTraceEnabled(bool bEnabled);
