#include "Trace.h"

#include <atomic>
#include <cstdio>

namespace {

#ifdef KELVANE_TRACE
constexpr bool kTraceByDefault = true;
#else
constexpr bool kTraceByDefault = false;
#endif

// Read by every worker at each trace; switched once at start, before any worker runs.
std::atomic<bool> g_bTraceEnabled{kTraceByDefault};

} // namespace

bool IsTraceEnabled() {
    return g_bTraceEnabled.load(std::memory_order_relaxed);
}

void SetTraceEnabled(bool bEnabled) {
    g_bTraceEnabled.store(bEnabled, std::memory_order_relaxed);
}

void Trace(std::string_view text) {
    if (!IsTraceEnabled())
        return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}
