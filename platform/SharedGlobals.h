#pragma once

#include <atomic>

// Set while the collage runs: the user-interface thread switches it, and every transfer and
// worker loop of the platform and the layers above stops when it clears. Set with a release
// store, read with acquire loads.
extern std::atomic<bool> g_bRunning;
