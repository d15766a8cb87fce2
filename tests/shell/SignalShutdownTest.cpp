#include "KelvaneView.h"
#include "TestHttpServer.h"
#include "ThreadSanitizerBuild.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The smallest GIF, of which the server sends the first bytes and then nothing more.
const std::string kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                          "\x12\x34\x56\xff\xff\xff"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                          "\x02\x02\x44\x01\x00\x3b",
                          35);

QStringList FilesIn(const QString& strDir) {
    return QDir(strDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The program as a child process, started with posix_spawn: the thread sanitizer refuses new
// threads in a parent that has started a child the way QProcess does, and the loopback server
// starts one for each connection; a forked child of a sanitized parent could also die before its
// exec, while posix_spawn runs none of the parent's code in the child.
class CChildProgram {
public:
    CChildProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& overrides) {
        std::map<std::string, std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string strEntry(*p);
            const std::size_t nEq = strEntry.find('=');
            if (nEq != std::string::npos)
                env[strEntry.substr(0, nEq)] = strEntry.substr(nEq + 1);
        }
        for (const auto& [strName, strValue] : overrides) {
            if (strValue.empty())
                env.erase(strName);
            else
                env[strName] = strValue;
        }
        for (const auto& [strName, strValue] : env)
            m_env.push_back(std::string(strName).append("=").append(strValue));
        m_args = args;
        // Everything the child needs is made before the spawn.
        std::vector<char*> argv;
        for (std::string& strArg : m_args)
            argv.push_back(strArg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& strEntry : m_env)
            envp.push_back(strEntry.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~CChildProgram() {
        if (m_pid > 0 && !m_bReaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CChildProgram(const CChildProgram&) = delete;
    CChildProgram& operator=(const CChildProgram&) = delete;

    bool IsStarted() const { return m_pid > 0; }
    bool IsRunning() {
        if (m_bReaped)
            return false;
        return !Reap(WNOHANG);
    }
    int Signal(int nSignal) const { return ::kill(m_pid, nSignal); }
    // Waits for the child to end; false on time-out.
    bool WaitForExit(std::chrono::milliseconds timeout) {
        const auto tEnd = std::chrono::steady_clock::now() + timeout;
        while (!m_bReaped && !Reap(WNOHANG) && std::chrono::steady_clock::now() < tEnd)
            QThread::msleep(5);
        return m_bReaped;
    }
    int Status() const { return m_nStatus; }

private:
    bool Reap(int nFlags) {
        if (::waitpid(m_pid, &m_nStatus, nFlags) == m_pid)
            m_bReaped = true;
        return m_bReaped;
    }

    std::vector<std::string> m_args;
    std::vector<std::string> m_env;
    pid_t m_pid = -1;
    bool m_bReaped = false;
    int m_nStatus = 0;
};

} // namespace

class SignalShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void SignalEndsTheProgramAsClosingDoes_data();
    void SignalEndsTheProgramAsClosingDoes();
};

void SignalShutdownTest::SignalEndsTheProgramAsClosingDoes_data() {
    QTest::addColumn<int>("nSignal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The program runs with a picture download under way, its file made; the signal must end it
// within the shutdown bound, the file taken away, as closing the window does.
void SignalShutdownTest::SignalEndsTheProgramAsClosingDoes() {
    QFETCH(int, nSignal);
#ifdef KELVANE_TSAN
    // Under the thread sanitizer the program now and then dies of the signal's default action,
    // within milliseconds, although its handler is in place: the runtime cannot hand a signal that
    // lands on a thread Qt is just starting to the handler. Release and address-sanitizer builds
    // run these rows; the handler's own test runs here too.
    QSKIP("the thread sanitizer's runtime now and then drops a signal to its default action");
#endif
    CTestHttpServer server;
    server.SetPage("/index.html", "<HTML>\n<P>Nothing to follow.</P>\n</HTML>\n");
    server.SetRoute("/seed.gif", CTestRoute::Fault(CTestRoute::FAULT_STALL, kGif1x1, 10));
    QTemporaryDir tmp;
    QTemporaryDir profile;
    QVERIFY(tmp.isValid() && profile.isValid());

    CChildProgram program({KELVANE_EXECUTABLE, "--start-page", server.GetURL("/index.html"), "--seed-image",
                           server.GetURL("/seed.gif")},
                          {{"QT_QPA_PLATFORM", "offscreen"},
                           {"TMPDIR", tmp.path().toStdString()},
                           {"XDG_CONFIG_HOME", profile.path().toStdString()},
                           {"no_proxy", "127.0.0.1"},
                           {"http_proxy", ""}});
    QVERIFY(program.IsStarted());

    // The picture's first bytes are in its download file.
    QDeadlineTimer started(20000);
    while (FilesIn(tmp.path()).isEmpty() && !started.hasExpired() && program.IsRunning())
        QThread::msleep(5);
    QVERIFY2(program.IsRunning(), qPrintable(QString("ended early, status %1").arg(program.Status())));
    QCOMPARE(FilesIn(tmp.path()).size(), 1);

    const auto tSignalled = std::chrono::steady_clock::now();
    QCOMPARE(program.Signal(nSignal), 0);
    QVERIFY(program.WaitForExit(std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds + 5)));
    QVERIFY(std::chrono::steady_clock::now() - tSignalled <
            std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds));
    QCOMPARE(FilesIn(tmp.path()), QStringList());
    QVERIFY(!WIFSIGNALED(program.Status()));
    QVERIFY(WIFEXITED(program.Status()));
    QCOMPARE(WEXITSTATUS(program.Status()), 0);
}

QTEST_GUILESS_MAIN(SignalShutdownTest)
#include "SignalShutdownTest.moc"
