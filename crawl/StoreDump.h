#pragma once

#include "FieldEscape.h"

#include <string>

class CCrawlSession;

// The whole store, host by host in table order, then the counts.
std::string DumpStore(const CCrawlSession& crawler);
