/*
 * Tests the command line on two levels. In process, argument lists go straight to CCommandLineInfo
 * and CToolkitOptions, and the resulting fields are compared; as a child process, the built
 * program is started and its exit code and output are compared. Table functions supply the rows
 * that the test of the same name fetches by column name. The child runs expect exit code 0 for
 * help, version and an ordinary end, and 2 for a refused line.
 */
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
// QTest columns store their values as QVariant, which needs these types declared as metatypes, and
// the macro has to stand at global scope.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

struct SRun {
    // Stays -1 when the program did not start, crashed or ran out of time. No test expects -1, so
    // such a run fails at the exit code comparison.
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program itself. Without bDisplay it gets no display at all.
SRun RunKelvane(const QStringList& args, bool bDisplay) {
    QProcess process;
    // The child inherits the environment of the test run, so the display variables are taken out
    // first. A platform setting left over from the test run would let the program start without a
    // display and hide the very failure that these runs look for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (bDisplay)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELVANE_EXECUTABLE), args);
    // False also when the program could not be started. After the kill, the second wait lets the
    // process end before the QProcess object goes away.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // An exit code has a meaning just for a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot it is named after.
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
    void ModernWebOptions_data();
    void ModernWebOptions();
    void HelpTellsTheModernWebOptionsAndTheDefaultMode();
};

// The expected file, start page and seed image are given for refused lines too, which pins down
// what the parser has stored by the time it meets a fault.
void CommandLineTest::Parses_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<QString>("seedImage");

    // Taken from the build's settings, so the rows hold for a build configured with other
    // addresses.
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
    // What follows the separator is a file name even if it looks like an option, so this does not
    // ask for help.
    QTest::newRow("a file after --") << V{"--", "--help"} << Action::Run << "--help" << start << seed;
    QTest::newRow("a file named -") << V{"-"} << Action::Run << "-" << start << seed;
    QTest::newRow("help") << V{"--help"} << Action::ShowHelp << "" << start << seed;
    QTest::newRow("short help") << V{"-h"} << Action::ShowHelp << "" << start << seed;
    // The fault comes first on the line and help is still shown, so parsing has to go on after an
    // error.
    QTest::newRow("help wins over a fault") << V{"--bogus", "-h"} << Action::ShowHelp << "" << start << seed;
    QTest::newRow("version") << V{"--version"} << Action::ShowVersion << "" << start << seed;
    QTest::newRow("short version") << V{"-V"} << Action::ShowVersion << "" << start << seed;
    QTest::newRow("unknown option") << V{"--bogus"} << Action::Error << "" << start << seed;
    // The missing value leaves the seed image empty and does not keep the default, unlike the
    // other refused rows.
    QTest::newRow("missing value") << V{"--seed-image"} << Action::Error << "" << start << "";
    // The first file name is kept, and the second one makes the fault.
    QTest::newRow("two files") << V{"a.kvn", "b.kvn"} << Action::Error << "a.kvn" << start << seed;
    // An empty argument is a fault, while no argument at all is a plain run with no file.
    QTest::newRow("empty file name") << V{""} << Action::Error << "" << start << seed;
    // Options must be written out in full: an unambiguous beginning such as this one is not
    // completed.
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
    // The error text must be empty for a run and present for a fault. It is not compared for help
    // and version, where a fault may have been met on the same line.
    if (action == Action::Run)
        QCOMPARE(info.m_strError, std::string());
    if (action == Action::Error)
        QVERIFY(!info.m_strError.empty());
}

void CommandLineTest::HelpTellsTheOptionsAndTheBuildsDefaults() {
    // Run without a display, and standard error must stay empty, so help has to be printed before
    // the toolkit looks for a screen.
    const SRun run = RunKelvane({QStringLiteral("--help")}, false);
    QCOMPARE(run.nExitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.startsWith("Usage: kelvane [OPTION]... [FILE]\n"));
    // Looking for the pieces one by one names the missing one on failure; the comparison of the
    // whole text afterwards would not.
    for (const char* pszText : {"--start-page URL", "--seed-image URL", "--verbose", "-h, --help",
                                "-V, --version", KELVANE_DEFAULT_START_PAGE, KELVANE_DEFAULT_SEED_IMAGE,
                                KELVANE_CONTACT_NAME, KELVANE_CONTACT_ADDRESS})
        QVERIFY2(run.out.contains(pszText), pszText);
    // The child must print the same text as the function called here, with "kelvane" as its name
    // although it was started by the path in KELVANE_EXECUTABLE.
    QCOMPARE(run.out, QByteArray::fromStdString(CCommandLineInfo::HelpText("kelvane")));
}

void CommandLineTest::HelpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray help = QByteArray::fromStdString(CCommandLineInfo::HelpText("kelvane"));
    const QByteArray version = "Kelvane " KELVANE_VERSION_TEXT "\n";
    QTest::newRow("--version") << QStringList{"--version"} << version;
    // A file on the line does not turn the request for the version into a run.
    QTest::newRow("-V with a file") << QStringList{"x.kvn", "-V"} << version;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    // Help wins over version even when version comes first.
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
    // Uses the offscreen platform, so the refusal is also checked where the program could have
    // opened its window.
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
    // After the separator the word is a file name, so tracing stays off.
    QTest::newRow("a file named --verbose") << V{"--", "--verbose"} << Action::Run << false;
    // The joined value makes this an unknown form: the line is refused and the flag stays false.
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
    // Takes the program's settings and temporary files, so the run does not touch those of the
    // user. It is declared before the process, so it is removed after the process object has gone.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Other than in the runs for help and errors, the program really starts up here and needs a
    // platform to open its window on.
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
    // Waiting for the crawl's last trace before asking the program to end makes sure that the
    // crawl thread ran through.
    const QByteArray expected = "Crawl thread terminating... \n";
    // The trace can arrive in pieces, so it is gathered in err and the whole is searched on each
    // pass. The loop ends when the text is there or after 30 seconds.
    for (QDeadlineTimer deadline(30000); !err.contains(expected) && !deadline.hasExpired();) {
        // This waits on the current read channel, which is standard output unless changed, so for
        // standard error it serves as a pause of up to 100 ms in which Qt collects what has come
        // in.
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    // Asks the program to end and does not force it; the exit code 0 expected below means that it
    // must treat this as an ordinary end.
    process.terminate();
    // The result is kept so that a hanging program is killed before QVERIFY leaves the function.
    const bool bEnded = process.waitForFinished(30000);
    if (!bEnded)
        process.kill();
    QVERIFY(bEnded);
    // Picks up what was written between the last read in the loop and the end of the program.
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
    // The toolkit's option and its value have to be set aside before the program's own options are
    // checked. Were the toolkit started first, xcb would fail for want of a display and the
    // message about --foo would not appear.
    QTest::newRow("after a toolkit option")
        << QStringList{"-platform", "xcb", "--foo"} << QByteArray("unknown option '--foo'");
    QTest::newRow("seed without a number")
        << QStringList{"--seed"} << QByteArray("option '--seed' needs a number");
    // One more than the largest 32-bit number, 4294967295.
    QTest::newRow("seed out of range") << QStringList{"--seed", "4294967296"}
                                       << QByteArray("option '--seed' needs a number from 0 to 4294967295, "
                                                     "not '4294967296'");
    QTest::newRow("interval not a number") << QStringList{"--host-interval-ms=fast"}
                                           << QByteArray("option '--host-interval-ms' needs a number from 0 "
                                                         "to 3600000, not 'fast'");
}

void CommandLineTest::OptionErrorsNeedNoDisplay() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, error);

    const SRun run = RunKelvane(args, false);
    QCOMPARE(run.nExitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The whole of standard error is compared, not just its end: without a display, a complaint
    // from the toolkit in front of the message would show that it had been started too early.
    QCOMPARE(run.err, "kelvane: " + error + "\nTry 'kelvane --help' for more information.\n");
}

// The remaining arguments must keep their order, as the program's own parser reads them next.
void CommandLineTest::ToolkitOptionsAreLeftToTheToolkit_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<std::vector<std::string>>("rest");

    using V = std::vector<std::string>;
    QTest::newRow("none") << V{"--start-page", "http://h/", "x.kvn"}
                          << V{"--start-page", "http://h/", "x.kvn"};
    // Toolkit options are known with one dash or two, and those with a value take the next
    // argument along: -platform removes "offscreen", -display removes ":1" and --style removes
    // "fusion", which leaves x.kvn.
    QTest::newRow("with values") << V{"-platform", "offscreen", "x.kvn", "-display",
                                      ":1",        "--style",   "fusion"}
                                 << V{"x.kvn"};
    // A joined value is part of the same argument, so nothing after it is removed.
    QTest::newRow("joined values") << V{"-style=fusion", "-qmljsdebugger=port:1",
                                        "--seed-image=http://h/a.gif"}
                                   << V{"--seed-image=http://h/a.gif"};
    // These options have no value, so the -h behind them must stay.
    QTest::newRow("alone") << V{"-reverse", "--widgetcount", "-h"} << V{"-h"};
    // The option is the last argument: it is removed, and there is no value behind it to take.
    QTest::newRow("value left off") << V{"x.kvn", "-platform"} << V{"x.kvn"};
    // The lone dash, the separator and unknown options mean something to the program's own parser,
    // so they pass through unchanged.
    QTest::newRow("ours and unknown stay")
        << V{"--bogus", "-", "--", "-platformx"} << V{"--bogus", "-", "--", "-platformx"};
}

void CommandLineTest::ToolkitOptionsAreLeftToTheToolkit() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(std::vector<std::string>, rest);
    QCOMPARE(CToolkitOptions::Remove(args), rest);
}

void CommandLineTest::ModernWebOptions_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<bool>("modern");
    // A 64-bit column holds the largest seed, 4294967295, as well as the marker -1, which cannot
    // be mistaken for a seed because those start at 0.
    QTest::addColumn<qint64>("seed");     // -1: not given
    QTest::addColumn<qint64>("interval"); // -1: not given
    QTest::addColumn<QString>("error");   // empty: the line is good

    // Rows without --modern-web expect the mode that the build was configured with, refused lines
    // included.
    const bool bDefault = KELVANE_DEFAULT_MODERN_WEB != 0;
    using V = std::vector<std::string>;
    QTest::newRow("nothing gives the build's mode") << V{} << bDefault << -1LL << -1LL << "";
    QTest::newRow("modern web") << V{"--modern-web"} << true << -1LL << -1LL << "";
    QTest::newRow("modern web twice") << V{"--modern-web", "--modern-web"} << true << -1LL << -1LL << "";
    QTest::newRow("seed, separate value") << V{"--seed", "42"} << bDefault << 42LL << -1LL << "";
    QTest::newRow("seed, joined value") << V{"--seed=7"} << bDefault << 7LL << -1LL << "";
    // Zero is a seed like the others and must be told apart from a seed that was not given.
    QTest::newRow("seed zero") << V{"--seed", "0"} << bDefault << 0LL << -1LL << "";
    QTest::newRow("largest seed") << V{"--seed", "4294967295"} << bDefault << 4294967295LL << -1LL << "";
    // The digits are read as decimal in spite of the zeros in front: 0009 gives 9, where octal
    // reading would stop at the 9.
    QTest::newRow("seed with leading zeros") << V{"--seed", "0009"} << bDefault << 9LL << -1LL << "";
    QTest::newRow("the last seed wins") << V{"--seed", "1", "--seed", "2"} << bDefault << 2LL << -1LL << "";
    QTest::newRow("interval zero") << V{"--host-interval-ms", "0"} << bDefault << -1LL << 0LL << "";
    QTest::newRow("interval, joined value") << V{"--host-interval-ms=250"} << bDefault << -1LL << 250LL << "";
    // The upper limit, 3600000 ms, is one hour and is itself allowed; the row with 3600001 further
    // down is refused.
    QTest::newRow("longest interval")
        << V{"--host-interval-ms", "3600000"} << bDefault << -1LL << 3600000LL << "";
    QTest::newRow("all three with the others")
        << V{"--start-page", "https://h/", "--modern-web", "--seed", "5", "--host-interval-ms", "10", "x.kvn"}
        << true << 5LL << 10LL << "";
    // The names share their beginning, so a comparison by prefix would take this for --seed and
    // refuse the address as a number.
    QTest::newRow("seed image is not the seed")
        << V{"--seed-image", "http://h/a.gif"} << bDefault << -1LL << -1LL << "";
    QTest::newRow("a file named --modern-web") << V{"--", "--modern-web"} << bDefault << -1LL << -1LL << "";

    // With nothing behind the option the message has no range. The joined form "--seed=" does have
    // a value, an empty one, and is told the range and ''.
    QTest::newRow("seed missing") << V{"--seed"} << bDefault << -1LL << -1LL
                                  << "option '--seed' needs a number";
    QTest::newRow("seed empty") << V{"--seed="} << bDefault << -1LL << -1LL
                                << "option '--seed' needs a number from 0 to 4294967295, not ''";
    QTest::newRow("seed not a number") << V{"--seed", "abc"} << bDefault << -1LL << -1LL
                                       << "option '--seed' needs a number from 0 to 4294967295, not 'abc'";
    // The argument after --seed is taken as its value even though it begins with a dash, so the
    // message is about a bad number and not about an unknown option.
    QTest::newRow("seed negative") << V{"--seed", "-1"} << bDefault << -1LL << -1LL
                                   << "option '--seed' needs a number from 0 to 4294967295, not '-1'";
    // Digits alone are accepted, so a plus sign is refused even though the number behind it would
    // fit.
    QTest::newRow("seed with a sign") << V{"--seed", "+3"} << bDefault << -1LL << -1LL
                                      << "option '--seed' needs a number from 0 to 4294967295, not '+3'";
    QTest::newRow("seed too large")
        << V{"--seed", "4294967296"} << bDefault << -1LL << -1LL
        << "option '--seed' needs a number from 0 to 4294967295, not '4294967296'";
    // Too long for 64 bits as well, so the conversion has to notice the overflow; a value that
    // wrapped round could land inside the range.
    QTest::newRow("seed far too large")
        << V{"--seed", "123456789012345678901234"} << bDefault << -1LL << -1LL
        << "option '--seed' needs a number from 0 to 4294967295, not '123456789012345678901234'";
    QTest::newRow("seed with a space") << V{"--seed", "1 2"} << bDefault << -1LL << -1LL
                                       << "option '--seed' needs a number from 0 to 4294967295, not '1 2'";
    QTest::newRow("interval missing") << V{"--host-interval-ms"} << bDefault << -1LL << -1LL
                                      << "option '--host-interval-ms' needs a number";
    QTest::newRow("interval too long") << V{"--host-interval-ms", "3600001"} << bDefault << -1LL << -1LL
                                       << "option '--host-interval-ms' needs a number from 0 to 3600000, "
                                          "not '3600001'";
    QTest::newRow("interval with a unit") << V{"--host-interval-ms", "5ms"} << bDefault << -1LL << -1LL
                                          << "option '--host-interval-ms' needs a number from 0 to 3600000, "
                                             "not '5ms'";
    QTest::newRow("modern web takes no value")
        << V{"--modern-web=yes"} << bDefault << -1LL << -1LL << "unknown option '--modern-web=yes'";
    // Both values are bad and the message is about 'x', so a later fault must not replace the
    // first one.
    QTest::newRow("the first fault is told")
        << V{"--seed", "x", "--host-interval-ms", "y"} << bDefault << -1LL << -1LL
        << "option '--seed' needs a number from 0 to 4294967295, not 'x'";
}

void CommandLineTest::ModernWebOptions() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(bool, modern);
    QFETCH(qint64, seed);
    QFETCH(qint64, interval);
    QFETCH(QString, error);

    CCommandLineInfo info;
    info.ParseCommandLine(args);
    // The expected action follows from the error column: an empty text means that the line is good
    // and the program runs.
    QCOMPARE(info.m_action, error.isEmpty() ? Action::Run : Action::Error);
    QCOMPARE(QString::fromStdString(info.m_strError), error);
    QCOMPARE(info.m_bModernWeb, modern);
    // An option that was not given is an empty optional and becomes the table's -1. In a refused
    // row this also shows that the bad value was not stored.
    QCOMPARE(info.m_nRandomSeed ? qint64{*info.m_nRandomSeed} : -1LL, seed);
    QCOMPARE(info.m_hostInterval ? qint64{info.m_hostInterval->count()} : -1LL, interval);
}

void CommandLineTest::HelpTellsTheModernWebOptionsAndTheDefaultMode() {
    // The text is taken from the function directly; that the program prints the same text is
    // checked in HelpTellsTheOptionsAndTheBuildsDefaults.
    const std::string strHelp = CCommandLineInfo::HelpText("kelvane");
    for (const char* pszText :
         {"\n  --modern-web       crawl HTTPS pages too", "\n  --seed N           ",
          "\n  --host-interval-ms N\n", "\nDefault mode: " KELVANE_DEFAULT_MODE_TEXT ". "})
        QVERIFY2(strHelp.find(pszText) != std::string::npos, pszText);
    // The build sets the mode as a number and as a word for the help text, and the two must agree:
    // 0 goes with "classic", other values with "modern web".
    QCOMPARE(QByteArray(KELVANE_DEFAULT_MODE_TEXT),
             QByteArray(KELVANE_DEFAULT_MODERN_WEB != 0 ? "modern web" : "classic"));
    // The classic lines stay as they were.
    for (const char* pszLine :
         {"  --verbose          write diagnostic traces to standard error\n",
          "holds nothing: it only joins the recent-file list. Only http:// addresses are\n",
          "crawled. Esc switches the collage on and off.\n"})
        QVERIFY2(strHelp.find(pszLine) != std::string::npos, pszLine);
    // Every line fits a terminal of 80 columns.
    std::size_t nStart = 0;
    // Measures the text between one line break and the next, without the break itself. In
    // "ab\ncd\n" the first pass has 0 and 2, the second 3 and 5, so both lines are 2 long. The
    // length is in bytes, which equals columns for plain ASCII text.
    for (std::size_t nEnd = strHelp.find('\n'); nEnd != std::string::npos;
         nEnd = strHelp.find('\n', nStart)) {
        QVERIFY2(nEnd - nStart <= 80, strHelp.substr(nStart, nEnd - nStart).c_str());
        nStart = nEnd + 1;
    }
}

// Supplies main, which creates the application object and runs the slots. The moc file is included
// after it because a class with Q_OBJECT defined in a source file needs its generated code in the
// same file, behind the class.
QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
