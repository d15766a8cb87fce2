#pragma once

#include <QSize>

#include <cstdint>
#include <optional>

// A window of the X11 display that belongs to another program, such as the one a screensaver
// gives its module: Qt sees no more of it than its id.
class CX11Window {
public:
    // The window's size as the X server has it now; nullopt when it is not on the display
    // (or the display is not X11).
    static std::optional<QSize> Size(std::uint32_t nWindowId);
};
