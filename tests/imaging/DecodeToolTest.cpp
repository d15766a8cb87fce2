/*
 * Runs the kelvane-decode program as a child process and compares its output, exit status and
 * picture files with expected results. Where the result depends on a decoder, the same decoder is
 * called directly in the test process to produce it. The program prints one line per input: the
 * escaped name, then ok, fail or skip and further fields, separated by tabs. The fixture gives its
 * tests a temporary directory to receive the PPM files and removes it afterwards.
 */
#include "GIFDecoder.h"
#include "JpegLayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program; RunDecode passes it on so that the child gets the
// same environment.
extern char** environ;

namespace {

const std::string kData = KELVANE_TEST_DATA;

// nStatus stays -1 if the program could not be started or did not exit normally, a value no real
// exit code can have.
struct SToolRun {
    int nStatus = -1;
    std::string out;
};

// Runs kelvane-decode with args as they are (no shell), collecting its standard output.
SToolRun RunDecode(const std::vector<std::string>& args) {
    SToolRun run;
    const std::string strTool = std::string(KELVANE_TOOLS_DIR) + "/kelvane-decode";
    // The entries point into strTool and args, which both outlive the spawn call. The casts are
    // needed because posix_spawn takes pointers to non-const char, though it does not change the
    // strings.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(strTool.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument list has no count, so a null pointer must end it.
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    // The child carries these actions out in the order they are added. The pipe's write end must
    // become descriptor 1 before the original descriptors are closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // Discards the child's error messages, so they neither mix with the captured output nor
    // clutter the test log.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, strTool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error code directly, so zero is the success case. On failure the
    // read end is still open and has to be closed before returning.
    if (nSpawn != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "cannot run " << strTool;
        return run;
    }
    char buffer[4096];
    ssize_t n;
    // The end of the pipe comes once all write ends are closed, which is why the parent has
    // already closed its own. Reading has to come before waitpid: a child that filled the pipe
    // would block on its write while the parent waited for it to exit.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int nWait = 0;
    ::waitpid(pid, &nWait, 0);
    run.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    return run;
}

// The decoder's text for a file it refuses, in the tools' field form.
std::string GifFailText(const std::string& strPath) {
    // Decoding here gives the expected message, so the tests follow m_strError and not a fixed
    // wording.
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    decoder.GIFRead(strPath, nWidth, nHeight);
    std::string field;
    // Tabs separate fields and newlines end records, so both must be escaped inside a field. The
    // backslash is doubled to keep an escape distinct from the same characters in the text.
    for (const char c : decoder.m_strError) {
        switch (c) {
        case '\\':
            field += "\\\\";
            break;
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        default:
            field += c;
        }
    }
    return field;
}

// A file that cannot be opened reads as an empty string, which then differs from any PPM text with
// its header.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a binary PPM: a 3 x 2 picture gives the header "P6\n3 2\n255\n" and 3 * 2 * 3 = 18 raw
// bytes. The length is passed explicitly because the pixels may contain zero bytes.
std::string Ppm(std::uint32_t nWidth, std::uint32_t nHeight, const unsigned char* pRGB) {
    return "P6\n" + std::to_string(nWidth) + " " + std::to_string(nHeight) + "\n255\n" +
           std::string(reinterpret_cast<const char*>(pRGB), std::size_t{nWidth} * nHeight * 3);
}

// The pixel buffer is used after the handle is closed and is released separately. Ppm copies the
// pixels, so its string stays valid after that release.
std::string JpegPpm(const std::string& strPath) {
    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    std::uint32_t nWidth = 0, nHeight = 0;
    unsigned char* pRGB = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    EXPECT_NE(pRGB, nullptr) << strPath;
    std::string ppm = pRGB != nullptr ? Ppm(nWidth, nHeight, pRGB) : "";
    JpegFreeBuffer(pRGB);
    return ppm;
}

class DecodeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the directory's real name.
        std::string strTemplate = ::testing::TempDir() + "kelvane_decode_XXXXXX";
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_dir = strTemplate;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
};

TEST_F(DecodeToolTest, OneLinePerFileInOrder) {
    const std::string jpeg = kData + "/jpeg/";
    const std::string gif = kData + "/gif/";
    const SToolRun run = RunDecode(
        {jpeg + "colour_64x48.jpg", jpeg + "gray_3x2.jpg", jpeg + "truncated_half.jpg",
         jpeg + "second_sof.jpg", jpeg + "not_a_jpeg.jpg", jpeg + "empty.jpg", jpeg + "huge_65000x65000.jpg",
         jpeg + "missing.jpg", gif + "one_pixel.gif", gif + "not_gif.gif", jpeg + "colour_64x48.jpg"});
    EXPECT_EQ(run.nStatus, 0);
    // The first file comes back at the end to show that the failures in between do not disturb a
    // later decode. "second_sof.jpg" shows that a picture can be ok and still carry a nonzero
    // error. Refused files leave the exit status at 0.
    const std::string expected =
        jpeg + "colour_64x48.jpg\tok\t64\t48\terror=0\n" + jpeg + "gray_3x2.jpg\tok\t3\t2\terror=0\n" + jpeg +
        "truncated_half.jpg\tok\t64\t48\terror=0\n" + jpeg + "second_sof.jpg\tok\t64\t48\terror=3\n" + jpeg +
        "not_a_jpeg.jpg\tfail\terror=9\n" + jpeg + "empty.jpg\tfail\terror=9\n" + jpeg +
        "huge_65000x65000.jpg\tfail\terror=1\n" + jpeg + "missing.jpg\tfail\terror=5\n" + gif +
        "one_pixel.gif\tok\t1\t1\n" + gif + "not_gif.gif\tfail\t" + GifFailText(gif + "not_gif.gif") + "\n" +
        jpeg + "colour_64x48.jpg\tok\t64\t48\terror=0\n";
    EXPECT_EQ(run.out, expected);
}

// Names that do not exist, so each line shows only which decoder the loader's rule picked.
struct SNameRow {
    const char* szTest;
    std::string strName;
    std::string strLine;
};

class DecodeToolNameTest : public ::testing::TestWithParam<SNameRow> {};

TEST_P(DecodeToolNameTest, ChoosesByTheLoadersRule) {
    const SToolRun run = RunDecode({GetParam().strName});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.out, GetParam().strLine);
}

// The case of the ending does not matter, but ".jpeg" is not accepted. "p.jpg/q.jpg" is skipped
// although it ends in ".jpg", because the first match is not at the end. "a.jpg.gif" goes to the
// GIF decoder. An error of 5 is what a missing JPEG gives, so it proves the JPEG path was taken.
INSTANTIATE_TEST_SUITE_P(
    Rows, DecodeToolNameTest,
    ::testing::Values(SNameRow{"LowerJpg", "nowhere/a.jpg", "nowhere/a.jpg\tfail\terror=5\n"},
                      SNameRow{"MixedCaseJpg", "nowhere/a.JpG", "nowhere/a.JpG\tfail\terror=5\n"},
                      SNameRow{"OnlyTheEnding", ".jpg", ".jpg\tfail\terror=5\n"},
                      SNameRow{"ShorterThanFour", "jpg", "jpg\tskip\n"}, SNameRow{"Empty", "", "\tskip\n"},
                      SNameRow{"Jpeg", "nowhere/a.jpeg", "nowhere/a.jpeg\tskip\n"},
                      SNameRow{"FirstJpgNotAtTheEnd", "p.jpg/q.jpg", "p.jpg/q.jpg\tskip\n"},
                      SNameRow{"GifThenHtml", "nowhere/a.gif.html", "nowhere/a.gif.html\tskip\n"},
                      SNameRow{"GifWithQuery", "nowhere/a.gif?size=2", "nowhere/a.gif?size=2\tskip\n"},
                      SNameRow{"JpgInsideGifAtEnd", "nowhere/a.jpg.gif",
                               "nowhere/a.jpg.gif\tfail\t" + GifFailText("nowhere/a.jpg.gif") + "\n"},
                      SNameRow{"FieldEscapes", "t\tb\\s\nn\rr.jpg",
                               "t\\tb\\\\s\\nn\\rr.jpg\tfail\terror=5\n"}),
    [](const auto& info) { return std::string(info.param.szTest); });

TEST_F(DecodeToolTest, OutWritesEachSuccessAsBinaryPpm) {
    const std::string jpeg = kData + "/jpeg/";
    const std::string gif = kData + "/gif/";
    const SToolRun run =
        RunDecode({"--out", m_dir.string(), jpeg + "colour_37x23_odd.jpg", jpeg + "gray_3x2.jpg",
                   jpeg + "cmyk_24x16.jpg", jpeg + "not_a_jpeg.jpg", gif + "one_pixel.gif"});
    EXPECT_EQ(run.nStatus, 0);
    // The output name is the input's last path part with ".ppm" added, so "gray_3x2.jpg" becomes
    // "gray_3x2.jpg.ppm". Comparing inside EXPECT_TRUE keeps binary pixels out of a failure
    // message.
    for (const char* szName : {"colour_37x23_odd.jpg", "gray_3x2.jpg", "cmyk_24x16.jpg"}) {
        EXPECT_TRUE(ReadFile(m_dir / (std::string(szName) + ".ppm")) == JpegPpm(jpeg + szName)) << szName;
    }
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    const auto pRGB = decoder.GIFRead(gif + "one_pixel.gif", nWidth, nHeight);
    ASSERT_NE(pRGB, nullptr);
    EXPECT_TRUE(ReadFile(m_dir / "one_pixel.gif.ppm") == Ppm(nWidth, nHeight, pRGB.get()));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "not_a_jpeg.jpg.ppm"));
}

TEST_F(DecodeToolTest, GlobalColourTableLastsAcrossFilesOfOneRun) {
    const std::string gif = kData + "/gif/";
    std::filesystem::create_directory(m_dir / "alone");
    std::filesystem::create_directory(m_dir / "after");
    // The same file is decoded alone in one process and after a file with a colour table in
    // another, so the two results differ just by what was decoded before.
    RunDecode({"--out", (m_dir / "alone").string(), gif + "no_table.gif"});
    RunDecode({"--out", (m_dir / "after").string(), gif + "global_table_8.gif", gif + "no_table.gif"});

    std::uint32_t nWidth = 0, nHeight = 0;
    // This decode has to come first: it loads the table that the next one falls back on. Both use
    // temporary decoders, so the table must outlive the decoder object that read it.
    ASSERT_NE(CGIFDecoder().GIFRead(gif + "global_table_8.gif", nWidth, nHeight), nullptr);
    const auto pAfter = CGIFDecoder().GIFRead(gif + "no_table.gif", nWidth, nHeight);
    ASSERT_NE(pAfter, nullptr);
    const std::string after = Ppm(nWidth, nHeight, pAfter.get());
    // Built by hand, since decoding no_table.gif in this process would now use the table loaded
    // above.
    const std::string black =
        Ppm(nWidth, nHeight, std::vector<unsigned char>(std::size_t{nWidth} * nHeight * 3, 0).data());
    // If the two pictures were equal, the last two checks could not tell a kept table from a
    // missing one.
    ASSERT_NE(after, black);
    EXPECT_TRUE(ReadFile(m_dir / "after" / "no_table.gif.ppm") == after);
    EXPECT_TRUE(ReadFile(m_dir / "alone" / "no_table.gif.ppm") == black);
}

// Exit status 2 covers no arguments, an option without its directory, and a directory without any
// file to decode.
TEST(DecodeToolUsageTest, NoFileIsAUsageError) {
    EXPECT_EQ(RunDecode({}).nStatus, 2);
    EXPECT_EQ(RunDecode({"--out"}).nStatus, 2);
    EXPECT_EQ(RunDecode({"--out", "dir"}).nStatus, 2);
}

} // namespace
