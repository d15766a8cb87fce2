/*
 * Turns the argument list into the public fields that the application reads at start, and builds
 * the help and version texts. ParseCommandLine walks the arguments once, with OptionValue
 * recognising options that carry a value and NumberValue or ParseWindowId checking what was given.
 * Faults do not stop the walk: SetError notes the first, and the action is chosen only after the
 * last argument. Callers look at m_action before they use the other fields.
 */
#include "CommandLineInfo.h"

#include "BuildSettings.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kStartPageOption = "--start-page";
constexpr std::string_view kSeedImageOption = "--seed-image";
constexpr std::string_view kWindowIdOption = "--window-id";
constexpr std::string_view kModernWebOption = "--modern-web";
// This name is also the beginning of "--seed-image", so matching on the bare prefix would confuse
// the two options. OptionValue therefore demands an exact match or a following "=".
constexpr std::string_view kRandomSeedOption = "--seed";
constexpr std::string_view kHostIntervalOption = "--host-interval-ms";
// The largest 32-bit value, which lets ParseCommandLine narrow the checked seed without losing
// bits.
constexpr std::uint64_t kMaxRandomSeed = 4294967295U;
// An hour: a longer wait would only look like a crawl that hangs.
constexpr std::uint64_t kMaxHostIntervalMs = 3600000U;

// The value of a "--name VALUE" or "--name=VALUE" option at args[i], advancing i past a
// separate value; nullopt when args[i] is not that option. bMissing tells that the value
// was left off.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view option, bool& bMissing) {
    const std::string& arg = args[i];
    bMissing = false;
    if (arg == option) {
        if (i + 1 >= args.size()) {
            // An empty value rather than nullopt: the option was recognised, and nullopt would let
            // the caller go on to report it as unknown.
            bMissing = true;
            return std::string();
        }
        // The next argument is taken whatever it looks like, so "--start-page --verbose" makes
        // "--verbose" the value. Moving i keeps the caller's loop from reading it again.
        return args[++i];
    }
    // The size test comes first so that arg[option.size()] is a real character. For "--seed=5" the
    // option is 6 long, arg[6] is "=" and the value starts at 7. "--seed=" gives an empty value
    // with bMissing false, leaving the verdict to the caller.
    if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 && arg[option.size()] == '=')
        return arg.substr(option.size() + 1);
    return std::nullopt;
}

} // namespace

// The first two defaults must be string literals, because HelpText joins them with its own
// literals; the mode default is a number tested against 0.
CCommandLineInfo::CCommandLineInfo()
    : m_strStartPage(KELVANE_DEFAULT_START_PAGE), m_strSeedImageURL(KELVANE_DEFAULT_SEED_IMAGE),
      m_bModernWeb(KELVANE_DEFAULT_MODERN_WEB != 0) {}

void CCommandLineInfo::SetError(std::string strError) {
    // For "--bogus --seed x" the message stays the one about "--bogus".
    if (m_strError.empty())
        m_strError = std::move(strError);
}

std::optional<std::uint64_t> CCommandLineInfo::NumberValue(std::string_view option,
                                                           const std::string& strValue, bool bMissing,
                                                           std::uint64_t nMax) {
    const std::string strOption(option);
    if (bMissing) {
        SetError("option '" + strOption + "' needs a number");
        return std::nullopt;
    }
    std::uint64_t nValue = 0;
    // Digits only, no sign or spaces; more than 19 of them cannot be in range.
    bool bValid = !strValue.empty() && strValue.size() <= 19;
    // Nineteen digits reach at most 9999999999999999999, which fits 64 bits, so the sum cannot
    // wrap for a text that is still valid. A longer text may wrap, but bValid is already false and
    // the value is then discarded.
    for (const char ch : strValue) {
        if (ch < '0' || ch > '9') {
            bValid = false;
            break;
        }
        nValue = nValue * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (!bValid || nValue > nMax) {
        SetError("option '" + strOption + "' needs a number from 0 to " + std::to_string(nMax) + ", not '" +
                 strValue + "'");
        return std::nullopt;
    }
    return nValue;
}

// Nothing is reset here, so a second call on the same object would keep the first call's file name
// and error. CKelvaneApp::Run uses a new object for each of its two passes.
void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short to be an option and counts as a file name. An empty argument
        // also lands in the file branch, where it is a fault.
        const bool bOption = !bOptionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!bOption) {
            if (arg.empty())
                SetError("the file name is empty");
            else if (m_strFileName.empty())
                m_strFileName = arg;
            else
                SetError("only one file can be opened, and '" + arg + "' is a second one");
            continue;
        }
        if (arg == "--") {
            // From here on a leading dash means nothing, so "-- -a.kvn" opens the file "-a.kvn".
            bOptionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            bHelp = true;
            continue;
        }
        if (arg == "-V" || arg == "--version") {
            bVersion = true;
            continue;
        }
        if (arg == "--verbose") {
            m_bVerbose = true;
            continue;
        }
        if (arg == "--fullscreen") {
            m_bFullScreen = true;
            continue;
        }
        if (arg == "--root") {
            m_bRoot = true;
            continue;
        }
        bool bMissing = false;
        if (auto value = OptionValue(args, i, kWindowIdOption, bMissing)) {
            const auto nWindowId = ParseWindowId(*value);
            // This must be tested before nWindowId: a missing value is an empty text, which also
            // fails to parse and would get the wrong message.
            if (bMissing)
                SetError("option '" + std::string(kWindowIdOption) + "' needs an X11 window id");
            else if (!nWindowId)
                SetError("'" + *value + "' is not an X11 window id");
            else
                m_nWindowId = *nWindowId;
            continue;
        }
        // Matched whole, since it takes no value: "--modern-web=1" ends up as an unknown option.
        if (arg == kModernWebOption) {
            m_bModernWeb = true;
            continue;
        }
        if (auto value = OptionValue(args, i, kRandomSeedOption, bMissing)) {
            if (auto nSeed = NumberValue(kRandomSeedOption, *value, bMissing, kMaxRandomSeed))
                m_nRandomSeed = static_cast<std::uint32_t>(*nSeed);
            continue;
        }
        if (auto value = OptionValue(args, i, kHostIntervalOption, bMissing)) {
            // An interval of 0 is accepted and differs from none given, since the optional then
            // holds a value.
            if (auto nInterval = NumberValue(kHostIntervalOption, *value, bMissing, kMaxHostIntervalMs))
                m_hostInterval = std::chrono::milliseconds(*nInterval);
            continue;
        }
        if (auto value = OptionValue(args, i, kStartPageOption, bMissing)) {
            if (bMissing)
                SetError("option '" + std::string(kStartPageOption) + "' needs a URL");
            // When the option is repeated the last value wins, unlike a second file name, which is
            // a fault.
            m_strStartPage = std::move(*value);
            continue;
        }
        if (auto value = OptionValue(args, i, kSeedImageOption, bMissing)) {
            if (bMissing)
                SetError("option '" + std::string(kSeedImageOption) + "' needs a URL");
            m_strSeedImageURL = std::move(*value);
            continue;
        }
        SetError("unknown option '" + arg + "'");
    }

    // Decided after the loop so that a "--help" behind a faulty option still counts. m_strError
    // may then be set although the action is not Error.
    if (bHelp)
        m_action = Action::ShowHelp;
    else if (bVersion)
        m_action = Action::ShowVersion;
    else if (!m_strError.empty())
        m_action = Action::Error;
    else
        m_action = Action::Run;
}

std::optional<std::uint32_t> CCommandLineInfo::ParseWindowId(std::string_view strText) {
    int nBase = 10;
    // from_chars does not accept a "0x" prefix itself, so it is cut off here: "0x1F" is read as
    // "1F" in base 16 and gives 31. A bare "0x" stays decimal and fails at the "x".
    if (strText.size() > 2 && strText[0] == '0' && (strText[1] == 'x' || strText[1] == 'X')) {
        strText.remove_prefix(2);
        nBase = 16;
    }
    std::uint32_t nWindowId = 0;
    const char* pEnd = strText.data() + strText.size();
    const auto [pStop, error] = std::from_chars(strText.data(), pEnd, nWindowId, nBase);
    // The whole text must be used up, so "12ab" fails because pStop halts at the "a". Values
    // beyond 32 bits come back as an error code. Zero is refused because m_nWindowId uses it for
    // no window.
    if (strText.empty() || error != std::errc() || pStop != pEnd || nWindowId == 0)
        return std::nullopt;
    return nWindowId;
}

std::string CCommandLineInfo::HelpText(const std::string& strProgram) {
    std::string text;
    text += "Usage: " + strProgram + " [OPTION]... [FILE]\n";
    // The macros are joined with the neighbouring literals at compile time. The seed range is
    // written out by hand, so it has to be changed together with kMaxRandomSeed.
    text += "Wander the web from a start page and lay the GIF and JPEG pictures it shows\n"
            "into a collage. Double-click a picture to open the page it came from.\n"
            "\n"
            "  --start-page URL   start the crawl at URL instead of\n"
            "                     " KELVANE_DEFAULT_START_PAGE "\n"
            "  --seed-image URL   the first picture of the collage instead of\n"
            "                     " KELVANE_DEFAULT_SEED_IMAGE "\n"
            "  --fullscreen       start in full screen (F11 leaves it)\n"
            "  --root             as a screensaver module: cover the whole screen, or fill\n"
            "                     the window that XSCREENSAVER_WINDOW names\n"
            "  --window-id ID     as a screensaver module: fill the X11 window ID\n"
            "                     (decimal or 0x hexadecimal)\n"
            "  --verbose          write diagnostic traces to standard error\n"
            "  --modern-web       crawl HTTPS pages too, follow redirects and show PNG and\n"
            "                     WebP pictures\n"
            "  --seed N           start every random generator from N (0 to 4294967295),\n"
            "                     so that a wander can be repeated\n"
            "  --host-interval-ms N\n"
            "                     in the modern web mode, wait at least N milliseconds\n"
            "                     between two requests to one host (default 1000)\n"
            "  -h, --help         show this help and exit\n"
            "  -V, --version      show the version and exit\n"
            "\n"
            "FILE, a Kelvane document (.kvn), is opened as the program's document, which\n"
            "holds nothing: it only joins the recent-file list. Only http:// addresses are\n"
            "crawled. Esc switches the collage on and off.\n"
            "\n"
            "Default mode: " KELVANE_DEFAULT_MODE_TEXT ". The modern web mode crawls https://\n"
            "addresses too; without --seed it wanders differently on every start.\n"
            "\n"
            "Contact: " KELVANE_CONTACT_NAME " <" KELVANE_CONTACT_ADDRESS ">\n";
    return text;
}

std::string CCommandLineInfo::VersionText() {
    return "Kelvane " KELVANE_VERSION_TEXT "\n";
}
