#pragma once

#include <span>
#include <string_view>

// One entry of a drop-down menu: a command with its text, or a separator (command 0).
// In the texts, "&" marks the access key and a tab leads the accelerator's name.
struct SMenuItem {
    std::string_view text;
    unsigned nID;

    bool IsSeparator() const { return nID == 0; }
};

// One drop-down menu of the menu bar.
struct SPopupMenu {
    std::string_view text;
    std::span<const SMenuItem> items;
};

// Menu 128, the main window's menu bar, in order.
std::span<const SPopupMenu> MainFrameMenu();
