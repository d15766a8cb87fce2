#include "Trace.h"

#include <cstdio>

bool IsTraceEnabled() {
#ifdef KELVANE_TRACE
    return true;
#else
    return false;
#endif
}

void Trace(std::string_view text) {
#ifdef KELVANE_TRACE
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
#else
    (void)text;
#endif
}
