#include "Random.h"

#include <cstdint>

namespace {
thread_local std::uint32_t t_nRandomState = 1;
}

int Rand() {
    t_nRandomState = t_nRandomState * 1103515245u + 12345u;
    return static_cast<int>((t_nRandomState / 65536u) % 32768u);
}
