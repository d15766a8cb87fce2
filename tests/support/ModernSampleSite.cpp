/*
 * Runs a Python script as a child process and talks to it through files in a temporary folder. The
 * constructor spawns the script with its output sent to "out" and "err", then rereads "out" until
 * a "ready" record appears. ReadRecords turns that file into TAB-split records, which serve both
 * the start-up wait and GetRequests. Stop ends the child before it removes the folder, and both
 * the destructor and a failed start use it.
 */
#include "ModernSampleSite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Making the certificates and starting Python take well under a second; this only keeps a
// broken script from holding the test for ever.
constexpr auto kStartBound = std::chrono::seconds(60);

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives "a", "" and "b", and an empty
// line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& strLine) {
    std::vector<std::string> fields;
    std::size_t nStart = 0;
    for (std::size_t nTab; (nTab = strLine.find('\t', nStart)) != std::string::npos; nStart = nTab + 1)
        fields.push_back(strLine.substr(nStart, nTab - nStart));
    fields.push_back(strLine.substr(nStart));
    return fields;
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

CModernSampleSite::CModernSampleSite(const std::string& strScript) {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "kelvane-site-XXXXXX").string();
    if (!::mkdtemp(strTemplate.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = strTemplate;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (m_folder / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_folder / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string strPython = "/usr/bin/python3";
    // Python buffers output that goes to a file; -u makes each record visible to the waiting loop
    // as it is written.
    std::string strUnbuffered = "-u";
    std::string strScriptArgument = strScript;
    char* argv[] = {strPython.data(), strUnbuffered.data(), strScriptArgument.data(), nullptr};
    const int nError = posix_spawn(&m_nProcess, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number and need not set errno. The destructor does not run
    // after a throwing constructor, so the folder is removed here.
    if (nError != 0) {
        m_nProcess = -1;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        throw std::system_error(nError, std::generic_category(), "posix_spawn");
    }

    const auto tGiveUp = std::chrono::steady_clock::now() + kStartBound;
    bool bReady = false;
    while (!bReady && std::chrono::steady_clock::now() < tGiveUp) {
        // WNOHANG gives 0 while the child runs. Any other result means its process id must not be
        // signalled later, as the system may give it to another process.
        if (::waitpid(m_nProcess, nullptr, WNOHANG) != 0) {
            m_nProcess = -1; // it ended: there is nothing left to stop
            break;
        }
        for (const auto& fields : ReadRecords()) {
            if (fields.size() == 2 && fields[0] == "ca-file")
                m_strAuthorityFile = fields[1];
            else if (fields.size() == 2 && fields[0] == "http")
                m_strFrontOrigin = fields[1].substr(0, fields[1].size() - 1);
            else if (fields.size() == 2 && fields[0] == "https")
                m_strSiteOrigin = fields[1].substr(0, fields[1].size() - 1);
            else if (fields.size() == 1 && fields[0] == "ready")
                bReady = true;
        }
        if (!bReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!bReady) {
        // The error text must be read before Stop, which deletes the folder that holds it.
        const std::string strError = ReadWhole(m_folder / "err");
        Stop();
        throw std::runtime_error("the modern sample site did not start: " + strError);
    }
}

CModernSampleSite::~CModernSampleSite() {
    Stop();
}

void CModernSampleSite::Stop() {
    if (m_nProcess > 0) {
        ::kill(m_nProcess, SIGTERM);
        ::waitpid(m_nProcess, nullptr, 0);
        m_nProcess = -1;
    }
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

std::vector<std::vector<std::string>> CModernSampleSite::ReadRecords() const {
    std::vector<std::vector<std::string>> records;
    std::istringstream in(ReadWhole(m_folder / "out"));
    // Only whole lines: the script may be half-way through writing the last one.
    for (std::string strLine; std::getline(in, strLine) && !in.eof();)
        records.push_back(SplitTabs(strLine));
    return records;
}

std::vector<CModernSampleSite::CRequest> CModernSampleSite::GetRequests() const {
    std::vector<CRequest> requests;
    for (const auto& fields : ReadRecords()) {
        // The line "request\thttps\tGET\t/a\t200\tgzip" becomes {"https", "GET", "/a", 200, true};
        // records of other kinds are passed over.
        if (fields.size() == 6 && fields[0] == "request")
            requests.push_back({fields[1], fields[2], fields[3], std::stoi(fields[4]), fields[5] == "gzip"});
    }
    return requests;
}
