/*
 * Draws numbers from a linear congruential generator with per-thread state.
 */
#include "Random.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<std::uint32_t> g_nRandomSeed{1};
thread_local std::uint32_t t_nRandomState = g_nRandomSeed.load(std::memory_order_relaxed);
} // namespace

int Rand() {
    t_nRandomState = t_nRandomState * 1103515245u + 12345u;
    // Keeps bits 16 to 30: state 1 becomes 1103527590, which gives 16838.
    return static_cast<int>((t_nRandomState / 65536u) % 32768u);
}

void SeedRandom(std::uint32_t nSeed) {
    g_nRandomSeed.store(nSeed, std::memory_order_relaxed);
    t_nRandomState = nSeed;
}
