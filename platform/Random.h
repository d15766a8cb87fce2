#pragma once

// The program's random generator: 0 to 32767, one state per thread, starting at 1 and never
// seeded, so every thread draws the same known sequence from its start.
int Rand();
