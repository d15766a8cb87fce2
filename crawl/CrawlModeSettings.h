#pragma once

#include <chrono>
#include <optional>

// How a run's crawler starts: in which mode, and how long it waits between two requests to one
// host in the modern one (its own default when not given).
struct SCrawlModeSettings {
    bool bModernWeb = false;
    std::optional<std::chrono::milliseconds> hostInterval;
};
