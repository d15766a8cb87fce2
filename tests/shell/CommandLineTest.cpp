#include "BuildSettings.h"
#include "CommandLineInfo.h"
#include "ToolkitOptions.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

using Action = CCommandLineInfo::Action;
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

struct SRun {
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program itself. Without bDisplay it gets no display at all.
SRun RunKelvane(const QStringList& args, bool bDisplay) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (bDisplay)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELVANE_EXECUTABLE), args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void Parses_data();
    void Parses();
    void HelpTellsTheOptionsAndTheBuildsDefaults();
    void HelpAndVersionNeedNoDisplay_data();
    void HelpAndVersionNeedNoDisplay();
    void UnknownOptionIsRefused();
    void VerboseSwitchesTracingOn_data();
    void VerboseSwitchesTracingOn();
    void VerboseProgramTracesToStandardError();
    void OptionErrorsNeedNoDisplay_data();
    void OptionErrorsNeedNoDisplay();
    void ToolkitOptionsAreLeftToTheToolkit_data();
    void ToolkitOptionsAreLeftToTheToolkit();
};

void CommandLineTest::Parses_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<QString>("seedImage");

    const QString start = QStringLiteral(KELVANE_DEFAULT_START_PAGE);
    const QString seed = QStringLiteral(KELVANE_DEFAULT_SEED_IMAGE);
    using V = std::vector<std::string>;
    QTest::newRow("nothing") << V{} << Action::Run << "" << start << seed;
    QTest::newRow("a file") << V{"notes.kvn"} << Action::Run << "notes.kvn" << start << seed;
    QTest::newRow("start page, separate value") << V{"--start-page", "http://h/p.html"} << Action::Run << ""
                                                << "http://h/p.html" << seed;
    QTest::newRow("start page, joined value") << V{"--start-page=http://h/p.html"} << Action::Run << ""
                                              << "http://h/p.html" << seed;
    QTest::newRow("seed and file") << V{"--seed-image", "http://h/a.gif", "x.kvn"} << Action::Run << "x.kvn"
                                   << start << "http://h/a.gif";
    QTest::newRow("the last start page wins")
        << V{"--start-page", "http://a/", "--start-page", "http://b/"} << Action::Run << ""
        << "http://b/" << seed;
    QTest::newRow("a file after --") << V{"--", "--help"} << Action::Run << "--help" << start << seed;
    QTest::newRow("a file named -") << V{"-"} << Action::Run << "-" << start << seed;
    QTest::newRow("help") << V{"--help"} << Action::ShowHelp << "" << start << seed;
    QTest::newRow("short help") << V{"-h"} << Action::ShowHelp << "" << start << seed;
    QTest::newRow("help wins over a fault") << V{"--bogus", "-h"} << Action::ShowHelp << "" << start << seed;
    QTest::newRow("version") << V{"--version"} << Action::ShowVersion << "" << start << seed;
    QTest::newRow("short version") << V{"-V"} << Action::ShowVersion << "" << start << seed;
    QTest::newRow("unknown option") << V{"--bogus"} << Action::Error << "" << start << seed;
    QTest::newRow("missing value") << V{"--seed-image"} << Action::Error << "" << start << "";
    QTest::newRow("two files") << V{"a.kvn", "b.kvn"} << Action::Error << "a.kvn" << start << seed;
    QTest::newRow("empty file name") << V{""} << Action::Error << "" << start << seed;
    QTest::newRow("prefix of an option") << V{"--start"} << Action::Error << "" << start << seed;
}

void CommandLineTest::Parses() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(QString, startPage);
    QFETCH(QString, seedImage);

    CCommandLineInfo info;
    info.ParseCommandLine(args);
    QCOMPARE(info.m_action, action);
    QCOMPARE(QString::fromStdString(info.m_strFileName), file);
    QCOMPARE(QString::fromStdString(info.m_strStartPage), startPage);
    QCOMPARE(QString::fromStdString(info.m_strSeedImageURL), seedImage);
    if (action == Action::Run)
        QCOMPARE(info.m_strError, std::string());
    if (action == Action::Error)
        QVERIFY(!info.m_strError.empty());
}

void CommandLineTest::HelpTellsTheOptionsAndTheBuildsDefaults() {
    const SRun run = RunKelvane({QStringLiteral("--help")}, false);
    QCOMPARE(run.nExitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.startsWith("Usage: kelvane [OPTION]... [FILE]\n"));
    for (const char* pszText : {"--start-page URL", "--seed-image URL", "--verbose", "-h, --help",
                                "-V, --version", KELVANE_DEFAULT_START_PAGE, KELVANE_DEFAULT_SEED_IMAGE,
                                KELVANE_CONTACT_NAME, KELVANE_CONTACT_ADDRESS})
        QVERIFY2(run.out.contains(pszText), pszText);
    QCOMPARE(run.out, QByteArray::fromStdString(CCommandLineInfo::HelpText("kelvane")));
}

void CommandLineTest::HelpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray help = QByteArray::fromStdString(CCommandLineInfo::HelpText("kelvane"));
    const QByteArray version = "Kelvane " KELVANE_VERSION_TEXT "\n";
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-V with a file") << QStringList{"x.kvn", "-V"} << version;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    QTest::newRow("help and version") << QStringList{"--version", "--help"} << help;
}

void CommandLineTest::HelpAndVersionNeedNoDisplay() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    const SRun run = RunKelvane(args, false);
    QCOMPARE(run.nExitCode, 0);
    QCOMPARE(run.out, expected);
}

void CommandLineTest::UnknownOptionIsRefused() {
    const SRun run = RunKelvane({QStringLiteral("--bogus")}, true);
    QCOMPARE(run.nExitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The platform may add notes of its own before the program's message.
    QVERIFY2(
        run.err.endsWith("kelvane: unknown option '--bogus'\nTry 'kelvane --help' for more information.\n"),
        run.err.constData());
}

void CommandLineTest::VerboseSwitchesTracingOn_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("verbose");

    using V = std::vector<std::string>;
    QTest::newRow("not asked for") << V{"x.kvn"} << Action::Run << false;
    QTest::newRow("verbose") << V{"--verbose"} << Action::Run << true;
    QTest::newRow("verbose with a file and a page")
        << V{"x.kvn", "--verbose", "--start-page", "http://h/"} << Action::Run << true;
    QTest::newRow("a file named --verbose") << V{"--", "--verbose"} << Action::Run << false;
    QTest::newRow("takes no value") << V{"--verbose=yes"} << Action::Error << false;
}

void CommandLineTest::VerboseSwitchesTracingOn() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(Action, action);
    QFETCH(bool, verbose);

    CCommandLineInfo info;
    info.ParseCommandLine(args);
    QCOMPARE(info.m_action, action);
    QCOMPARE(info.m_bVerbose, verbose);
}

// The program, in whatever build, writes its crawl thread's trace to standard error. Its start
// page is a closed loopback port, so the crawl ends at once; the program is then asked to end.
void CommandLineTest::VerboseProgramTracesToStandardError() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELVANE_EXECUTABLE),
                  {QStringLiteral("--verbose"), QStringLiteral("--start-page"),
                   QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("--seed-image"),
                   QStringLiteral("http://127.0.0.1:1/seed.gif")});
    QVERIFY(process.waitForStarted(30000));
    QByteArray err;
    const QByteArray expected = "Crawl thread terminating... \n";
    for (QDeadlineTimer deadline(30000); !err.contains(expected) && !deadline.hasExpired();) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    process.terminate();
    const bool bEnded = process.waitForFinished(30000);
    if (!bEnded)
        process.kill();
    QVERIFY(bEnded);
    err += process.readAllStandardError();
    QVERIFY2(err.contains("Crawl thread started...\n"), err.constData());
    QVERIFY2(err.contains(expected), err.constData());
    QCOMPARE(process.exitCode(), 0);
}

void CommandLineTest::OptionErrorsNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("unknown option") << QStringList{"--foo"} << QByteArray("unknown option '--foo'");
    QTest::newRow("missing value") << QStringList{"--start-page"}
                                   << QByteArray("option '--start-page' needs a URL");
    QTest::newRow("two files") << QStringList{"a.kvn", "b.kvn"}
                               << QByteArray("only one file can be opened, and 'b.kvn' is a second one");
    QTest::newRow("after a toolkit option")
        << QStringList{"-platform", "xcb", "--foo"} << QByteArray("unknown option '--foo'");
}

void CommandLineTest::OptionErrorsNeedNoDisplay() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, error);

    const SRun run = RunKelvane(args, false);
    QCOMPARE(run.nExitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "kelvane: " + error + "\nTry 'kelvane --help' for more information.\n");
}

void CommandLineTest::ToolkitOptionsAreLeftToTheToolkit_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<std::vector<std::string>>("rest");

    using V = std::vector<std::string>;
    QTest::newRow("none") << V{"--start-page", "http://h/", "x.kvn"}
                          << V{"--start-page", "http://h/", "x.kvn"};
    QTest::newRow("with values") << V{"-platform", "offscreen", "x.kvn", "-display",
                                      ":1",        "--style",   "fusion"}
                                 << V{"x.kvn"};
    QTest::newRow("joined values") << V{"-style=fusion", "-qmljsdebugger=port:1",
                                        "--seed-image=http://h/a.gif"}
                                   << V{"--seed-image=http://h/a.gif"};
    QTest::newRow("alone") << V{"-reverse", "--widgetcount", "-h"} << V{"-h"};
    QTest::newRow("value left off") << V{"x.kvn", "-platform"} << V{"x.kvn"};
    QTest::newRow("ours and unknown stay")
        << V{"--bogus", "-", "--", "-platformx"} << V{"--bogus", "-", "--", "-platformx"};
}

void CommandLineTest::ToolkitOptionsAreLeftToTheToolkit() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(std::vector<std::string>, rest);
    QCOMPARE(CToolkitOptions::Remove(args), rest);
}

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
