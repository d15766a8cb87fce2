/*
 * Tests CDownloadFile, a private temporary file that successive downloads reuse and that
 * disappears with its owner. A download goes through Restart, one or more Write calls and Finish,
 * after which the file is expected to hold that download alone. The fixture makes a fresh
 * directory for each test, and Entries lists it to show whether anything was left behind. The last
 * test forks two children that take their files through ForProcess, with pipes holding them alive
 * while the parent looks at those files.
 */
#include "DownloadFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadWholeFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lstat looks at the name itself, so a symbolic link counts as existing even if its target is
// gone.
bool Exists(const std::string& strPath) {
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0;
}

// A directory that cannot be opened gives an empty list, the same as one without entries.
std::vector<std::string> Entries(const std::string& strDir) {
    std::vector<std::string> names;
    if (DIR* pDir = ::opendir(strDir.c_str())) {
        while (const dirent* pEntry = ::readdir(pDir)) {
            const std::string strName = pEntry->d_name;
            if (strName != "." && strName != "..")
                names.push_back(strName);
        }
        ::closedir(pDir);
    }
    return names;
}

// Sets or removes an environment variable for one test and puts the old value back.
class CScopedEnv {
public:
    CScopedEnv(const char* szName, const char* szValue) : m_strName(szName) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid once the variable is changed.
        if (const char* szOld = std::getenv(szName))
            m_strOld = szOld;
        if (szValue)
            ::setenv(szName, szValue, 1);
        else
            ::unsetenv(szName);
    }
    ~CScopedEnv() {
        if (m_strOld)
            ::setenv(m_strName.c_str(), m_strOld->c_str(), 1);
        else
            ::unsetenv(m_strName.c_str());
    }

private:
    std::string m_strName;
    // Empty means the variable was not set before, which differs from being set to an empty text;
    // the destructor unsets it in that case.
    std::optional<std::string> m_strOld;
};

class DownloadFileTest : public ::testing::Test {
protected:
    DownloadFileTest() {
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char szTemplate[] = "/tmp/kelvane-download-test-XXXXXX";
        const char* szDir = ::mkdtemp(szTemplate);
        m_strDir = szDir ? szDir : "";
    }
    ~DownloadFileTest() override {
        // rmdir refuses a directory with entries, so files left by a failed test are unlinked
        // first. Subdirectories are not handled.
        for (const std::string& strName : Entries(m_strDir))
            ::unlink((m_strDir + "/" + strName).c_str());
        ::rmdir(m_strDir.c_str());
    }

    std::string m_strDir;
};

// Other users can neither read the download nor have us write through a name they chose.
TEST_F(DownloadFileTest, NewFileIsPrivateRegularAndInTheDirectory) {
    // With no mask in force, the 0600 checked below must come from CDownloadFile itself. Under a
    // mask of 077, a file created with mode 0666 would pass as well. The old mask is put back at
    // once because it applies to the whole process.
    const mode_t nOldMask = ::umask(0);
    CDownloadFile file(m_strDir);
    ::umask(nOldMask);
    ASSERT_TRUE(file.IsOpen());
    // rfind with position 0 tries the start of the text alone, so this checks for a prefix.
    EXPECT_EQ(file.GetPath().rfind(m_strDir + "/", 0), 0u) << file.GetPath();
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the file would fail the S_ISREG
    // check.
    ASSERT_EQ(::lstat(file.GetPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(0600));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(DownloadFileTest, RemovedWithItsObject) {
    std::string strPath;
    {
        CDownloadFile file(m_strDir);
        ASSERT_TRUE(file.IsOpen());
        strPath = file.GetPath();
        EXPECT_TRUE(Exists(strPath));
    }
    // The block's end has destroyed the object; the directory check below also catches a file left
    // under another name.
    EXPECT_FALSE(Exists(strPath));
    EXPECT_TRUE(Entries(m_strDir).empty());
}

struct SDownloadRow {
    const char* szName;
    std::string strFirst;
    std::string strSecond;
};

void PrintTo(const SDownloadRow& row, std::ostream* os) {
    *os << row.szName;
}

// DownloadFileTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class DownloadReuseTest : public DownloadFileTest, public ::testing::WithParamInterface<SDownloadRow> {};

// Each download, once finished, is all the file holds, whatever the one before it left.
TEST_P(DownloadReuseTest, FinishedFileHoldsTheLastDownloadAlone) {
    const SDownloadRow& row = GetParam();
    CDownloadFile file(m_strDir);
    // One object takes both bodies in turn, so the second round starts on a file that already
    // holds the first.
    for (const std::string* pBody : {&row.strFirst, &row.strSecond}) {
        ASSERT_TRUE(file.Restart());
        EXPECT_EQ(file.GetSize(), 0u);
        // Two writes, so that the second must land after the first.
        const std::size_t nHalf = pBody->size() / 2;
        ASSERT_TRUE(file.Write(pBody->data(), nHalf));
        // Takes the remainder, so an odd length loses no byte: "something" is written as 4 + 5. An
        // empty body makes two writes of zero bytes, which must succeed too.
        ASSERT_TRUE(file.Write(pBody->data() + nHalf, pBody->size() - nHalf));
        EXPECT_EQ(file.GetSize(), pBody->size());
        ASSERT_TRUE(file.Finish());
        // Reads by name through a separate stream, so the bytes must have reached the file itself
        // and not just a buffer in the object.
        EXPECT_EQ(ReadWholeFile(file.GetPath()), *pBody);
    }
}

// In "shorter", 4 bytes follow 20, so a file that was not cut back would still show the old tail.
// Its explicit length keeps the zero byte, at which a string built from the literal alone would
// end.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadReuseTest,
                         ::testing::Values(SDownloadRow{"shorter", "first download, long",
                                                        std::string("ab\0c", 4)},
                                           SDownloadRow{"longer", "ab", "a longer second download"},
                                           SDownloadRow{"same_length", "abcd", "wxyz"},
                                           SDownloadRow{"empty_after_full", "something", ""},
                                           SDownloadRow{"full_after_empty", "", "something"}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST_F(DownloadFileTest, TwoFilesInOneDirectoryNeverShareAName) {
    CDownloadFile first(m_strDir);
    CDownloadFile second(m_strDir);
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_NE(first.GetPath(), second.GetPath());
    first.Restart();
    second.Restart();
    first.Write("one", 3);
    second.Write("two", 3);
    // Finish has not been called, so this also expects written bytes to be visible in the file
    // right after Write.
    EXPECT_EQ(ReadWholeFile(first.GetPath()), "one");
    EXPECT_EQ(ReadWholeFile(second.GetPath()), "two");
}

TEST_F(DownloadFileTest, DirectoryThatCannotHoldItLeavesNoFile) {
    CDownloadFile file(m_strDir + "/no/such/dir");
    // Without an open file, each step reports failure through its return value, so a caller that
    // missed IsOpen still learns of it.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Restart());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Finish());
}

struct SDirectoryRow {
    const char* szName;
    const char* szTmpDir; // nullptr: unset
    const char* szExpected;
};

void PrintTo(const SDirectoryRow& row, std::ostream* os) {
    *os << row.szName;
}

class DownloadDirectoryTest : public ::testing::TestWithParam<SDirectoryRow> {};

TEST_P(DownloadDirectoryTest, UsersTemporaryDirectoryElseTmp) {
    // Stays in force until the test body ends, then restores the value the other tests rely on.
    CScopedEnv env("TMPDIR", GetParam().szTmpDir);
    EXPECT_EQ(CDownloadFile::TemporaryDirectory(), GetParam().szExpected);
}

// An empty value is treated like an unset one, and both fall back to "/tmp".
INSTANTIATE_TEST_SUITE_P(Env, DownloadDirectoryTest,
                         ::testing::Values(SDirectoryRow{"set", "/var/tmp/me", "/var/tmp/me"},
                                           SDirectoryRow{"empty", "", "/tmp"},
                                           SDirectoryRow{"unset", nullptr, "/tmp"}),
                         [](const auto& info) { return std::string(info.param.szName); });

// A child process that takes its own process file, writes its number into it, reports the
// name on a pipe and ends normally once told to.
pid_t StartInstance(int nNumber, int& fdNameOut, int& fdGoIn) {
    int nameFds[2];
    int goFds[2];
    if (::pipe(nameFds) != 0 || ::pipe(goFds) != 0)
        return -1;
    // Both pipes exist before the fork, so parent and child share them. Each side then closes the
    // ends it does not use.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(nameFds[0]);
        ::close(goFds[1]);
        // The fork copied whatever the parent had already set up, yet this call must give the
        // child a file of its own; the test compares the paths.
        CDownloadFile* pFile = CDownloadFile::ForProcess();
        std::string strReport = pFile ? pFile->GetPath() : std::string();
        if (pFile) {
            pFile->Restart();
            const std::string strBody = "instance " + std::to_string(nNumber);
            pFile->Write(strBody.data(), strBody.size());
        }
        // The newline ends the name for ReadLine. Without a file the report is the newline alone,
        // which the parent reads as an empty name.
        strReport += '\n';
        [[maybe_unused]] const ssize_t nWritten = ::write(nameFds[1], strReport.data(), strReport.size());
        char c = 0;
        // Blocks until the parent sends its byte, which keeps the file in place while the parent
        // inspects it.
        [[maybe_unused]] const ssize_t nRead = ::read(goFds[0], &c, 1);
        // A normal end, with static objects destroyed as at the end of the program.
        std::exit(pFile ? 0 : 3);
    }
    ::close(nameFds[1]);
    ::close(goFds[0]);
    // The caller receives the end that reads the name and the end that releases the child, and has
    // to close both.
    fdNameOut = nameFds[0];
    fdGoIn = goFds[1];
    return pid;
}

std::string ReadLine(int fd) {
    std::string strLine;
    char c = 0;
    // Reading byte by byte takes nothing beyond the newline. The loop also stops at the pipe's
    // end, so a child that dies early yields a short name.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        strLine += c;
    return strLine;
}

// Two running instances (and the parent, which made its own file first) each have a file of
// their own, and each file is gone once its program has ended.
TEST_F(DownloadFileTest, InstancesHaveTheirOwnFilesRemovedAtExit) {
    // Made before the forks and before TMPDIR changes, so it lies outside the test's directory and
    // does not appear in Entries.
    CDownloadFile* pParentFile = CDownloadFile::ForProcess();
    ASSERT_NE(pParentFile, nullptr);
    const std::string strParentPath = pParentFile->GetPath();

    // Set before the forks, so the children inherit it and create their files in the test's
    // directory.
    CScopedEnv env("TMPDIR", m_strDir.c_str());
    int fdName[2] = {-1, -1};
    int fdGo[2] = {-1, -1};
    pid_t pids[2];
    // Both children are started before either is released, so their two files exist at the same
    // time.
    for (int i = 0; i < 2; ++i) {
        pids[i] = StartInstance(i, fdName[i], fdGo[i]);
        ASSERT_GT(pids[i], 0);
    }
    std::string strPaths[2];
    for (int i = 0; i < 2; ++i)
        strPaths[i] = ReadLine(fdName[i]);

    EXPECT_NE(strPaths[0], strPaths[1]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(strPaths[i].rfind(m_strDir + "/", 0), 0u) << strPaths[i];
        EXPECT_NE(strPaths[i], strParentPath);
        // The child writes its text before it reports the name, so the content is complete once
        // ReadLine has returned.
        EXPECT_EQ(ReadWholeFile(strPaths[i]), "instance " + std::to_string(i));
        struct stat st {};
        ASSERT_EQ(::lstat(strPaths[i].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(0600));
    }

    for (int i = 0; i < 2; ++i) {
        // A byte, not the pipe's end: the second child holds a copy of the first one's pipe.
        ASSERT_EQ(::write(fdGo[i], "g", 1), 1);
        ::close(fdGo[i]);
        int nStatus = 0;
        // Waiting comes before the Exists check, because the child removes its file during its
        // exit. Status 0 also confirms that it had a file, since it exits with 3 otherwise.
        ASSERT_EQ(::waitpid(pids[i], &nStatus, 0), pids[i]);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
        ::close(fdName[i]);
        EXPECT_FALSE(Exists(strPaths[i])) << strPaths[i];
    }
    EXPECT_TRUE(Entries(m_strDir).empty());
    // The children's ends removed only their own files.
    EXPECT_TRUE(Exists(strParentPath));
    // Repeated calls in one process return the same object, and the children's exits have not
    // changed that.
    EXPECT_EQ(CDownloadFile::ForProcess(), pParentFile);
}

} // namespace
