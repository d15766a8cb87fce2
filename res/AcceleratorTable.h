#pragma once

#include <span>
#include <string_view>

// One key of accelerator table 128. The key is written in the portable form of key
// sequences ("Ctrl+N", "Shift+Insert").
struct SAccelerator {
    std::string_view key;
    unsigned nID;
};

// Accelerator table 128, the main window's keys.
std::span<const SAccelerator> MainFrameAccelerators();
