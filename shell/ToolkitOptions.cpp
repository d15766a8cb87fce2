#include "ToolkitOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Options followed by a value as the next argument.
constexpr std::array<std::string_view, 14> kWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name"};
// Options that stand alone.
constexpr std::array<std::string_view, 6> kAlone = {"reverse", "widgetcount", "nograb",
                                                    "dograb",  "sync",        "testability"};
// Options whose value is joined with '='.
constexpr std::array<std::string_view, 4> kJoined = {"style", "stylesheet", "qmljsdebugger", "session"};

bool Contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::vector<std::string> CToolkitOptions::Remove(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // The toolkit reads "-name" and "--name" alike.
        if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
            rest.push_back(args[i]);
            continue;
        }
        arg.remove_prefix(arg[1] == '-' ? 2 : 1);
        if (Contains(kAlone, arg))
            continue;
        if (Contains(kWithValue, arg)) {
            ++i; // the value goes with the option, even when it is missing
            continue;
        }
        const std::size_t nEquals = arg.find('=');
        if (nEquals != std::string_view::npos && Contains(kJoined, arg.substr(0, nEquals)))
            continue;
        rest.push_back(args[i]);
    }
    return rest;
}
