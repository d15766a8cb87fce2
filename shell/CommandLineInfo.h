#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks for: the optional document to open, the start page and seed
// picture of this run, whether to trace, the crawl's mode and pace and the random seed, or help
// or version output.
class CCommandLineInfo {
public:
    enum class Action { Run, ShowHelp, ShowVersion, Error };

    CCommandLineInfo();
    virtual ~CCommandLineInfo() = default;

    // Reads the arguments that follow the program name. Help and version win over anything
    // else on the line; otherwise the first fault found is kept in m_strError.
    void ParseCommandLine(const std::vector<std::string>& args);

    static std::string HelpText(const std::string& strProgram);
    // An X11 window id written in decimal or as 0x and hexadecimal digits; nullopt for anything
    // else, 0 and values past 32 bits included.
    static std::optional<std::uint32_t> ParseWindowId(std::string_view strText);
    static std::string VersionText();

    Action m_action = Action::Run;
    std::string m_strFileName;  // empty: no document named
    std::string m_strStartPage; // the build's default unless overridden
    std::string m_strSeedImageURL;
    bool m_bVerbose = false; // traces go to standard error, in release builds too
    bool m_bFullScreen = false;
    // As a screensaver module: the collage covers the screen, or fills the X11 window named.
    bool m_bRoot = false;
    std::uint32_t m_nWindowId = 0;              // 0: none named
    bool m_bModernWeb;                          // the build's default unless --modern-web turns it on
    std::optional<std::uint32_t> m_nRandomSeed; // every generator starts from it
    std::optional<std::chrono::milliseconds> m_hostInterval; // the crawler's own when not given
    std::string m_strError;

private:
    void SetError(std::string strError);
    // The number of a numeric option, at most nMax; nullopt, with the fault kept, otherwise.
    std::optional<std::uint64_t> NumberValue(std::string_view option, const std::string& strValue,
                                             bool bMissing, std::uint64_t nMax);
};
