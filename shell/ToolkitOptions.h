#pragma once

#include <string>
#include <vector>

// The options that the widget toolkit takes off the command line for itself (-platform,
// -display, -style and the like), so that the program's own options can be checked before
// the toolkit starts, with or without a display.
class CToolkitOptions {
public:
    // The arguments without the toolkit's options and their values, in their order.
    static std::vector<std::string> Remove(const std::vector<std::string>& args);
};
