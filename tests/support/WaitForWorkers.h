#pragma once

// Waits, a bounded time, until no worker thread of the process is alive (its thread-local
// clean-up done too). True when none is left.
bool WaitForWorkers();
