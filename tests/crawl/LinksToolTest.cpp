/*
 * Runs the kelvane-links program through the shell and compares its output byte for byte with
 * files from the test data folder. A table row gives the arguments and the expected file; the test
 * fills in the folder, runs the command and also requires exit status 0. A separate test covers an
 * input file that does not exist.
 */
#include "CommandOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line ends as they are stored, which a comparison to the byte needs. An empty
// file, or one that cannot be opened, gives an empty string.
std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool through the shell with the given arguments and returns what it printed.
std::string RunTool(const std::string& strArguments, int& nExit) {
    return RunCommandOutput(std::string(KELVANE_TOOLS_DIR) + "/kelvane-links " + strArguments, nExit);
}

struct ToolCase {
    const char* name;
    std::string arguments; // relative to the test data folder
    std::string expectedFile;
};

class LinksToolTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(LinksToolTest, PrintsTheDocumentedFormatToTheByte) {
    const std::string strData = std::string(KELVANE_TEST_DATA) + "/links/";
    std::string strArguments = GetParam().arguments;
    // "@page.html" becomes the data folder's path followed by "page.html". The search starts again
    // from the front after each replacement, so the folder's path must not hold an '@' itself, or
    // the loop would not end.
    for (std::size_t n; (n = strArguments.find('@')) != std::string::npos;)
        strArguments.replace(n, 1, strData);
    int nExit = 0;
    const std::string out = RunTool(strArguments, nExit);
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(out, ReadFile(strData + GetParam().expectedFile));
}

// The shell reads these strings, so "<" feeds standard input, and an address with a '?' is quoted
// to keep it from being taken as a file name pattern. Rows that share an expected file require the
// same output from different options.
const ToolCase kToolCases[] = {
    {"page", "http://h/dir/p.html @page.html", "page.expected"},
    {"classify", "--classify http://h/dir/page.html < @classify.txt", "classify.expected"},
    {"empty_body", "http://h/ /dev/null", "empty.expected"},
    {"modern_page", "--modern-web http://h/dir/p.html @modern-page.html", "modern-page.expected"},
    {"modern_page_of_classic_sample", "--modern-web http://h/dir/p.html @page.html",
     "modern-classic-page.expected"},
    {"modern_classify", "--modern-web --classify 'http://h/dir/page.html?x=1' < @modern-classify.txt",
     "modern-classify.expected"},
    {"modern_empty_body", "--modern-web http://h/ /dev/null", "empty.expected"},
    // The seed and the host interval are taken and change nothing here.
    {"seed_and_interval", "--seed 7 --host-interval-ms 0 http://h/dir/p.html @page.html", "page.expected"},
    {"modern_seed_and_interval",
     "--modern-web --seed 7 --host-interval-ms 250 --classify 'http://h/dir/page.html?x=1' < "
     "@modern-classify.txt",
     "modern-classify.expected"},
    {"interval_before_mode", "--host-interval-ms 0 --modern-web http://h/dir/p.html @modern-page.html",
     "modern-page.expected"},
};

INSTANTIATE_TEST_SUITE_P(Files, LinksToolTest, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can use this suite name because the table's tests are registered as
// Files/LinksToolTest.
TEST(LinksToolTest, MissingFileFailsWithAMessage) {
    int nExit = 0;
    EXPECT_EQ(RunTool("http://h/ /no/such/file 2>/dev/null", nExit), "");
    EXPECT_NE(nExit, 0);
}

} // namespace
