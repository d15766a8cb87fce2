/*
 * Defines the shared running flag, clear until something sets it.
 */
#include "SharedGlobals.h"

std::atomic<bool> g_bRunning{false};
