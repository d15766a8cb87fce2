#pragma once

#include <cstdint>

// The program's random generator: 0 to 32767, one state per thread. Every thread's state starts
// at the seed, 1 unless SeedRandom says otherwise, so each thread draws a known sequence from
// its start.
int Rand();

// Makes every thread's generator start from nSeed: the calling thread's at once, every other
// thread's at its first draw.
void SeedRandom(std::uint32_t nSeed);
