/*
 * Checks the command line parser by two tables: one turns a text into an X11 window id or into
 * nothing, the other feeds whole argument lists to a fresh parser object and compares its flags,
 * window id, error text and action. Both tables hold 0 for the id where none results.
 */
#include "CommandLineInfo.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

// Lets a data column hold a vector of strings; it has to stand before the column and the fetch
// that use the type.
Q_DECLARE_METATYPE(std::vector<std::string>)

// How the full screen and screensaver options read, before any window exists.
class ScreenOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void WindowIdsParse_data();
    void WindowIdsParse();
    void OptionsParse_data();
    void OptionsParse();
};

void ScreenOptionsTest::WindowIdsParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("id");

    QTest::newRow("decimal") << "4194305" << true << 4194305U;
    QTest::newRow("hexadecimal") << "0x400001" << true << 0x400001U;
    QTest::newRow("upper-case hexadecimal") << "0X40000A" << true << 0x40000AU;
    QTest::newRow("largest") << "0xffffffff" << true << 0xffffffffU;
    // 4294967296 is 2 to the 32nd, one more than the largest id above; cut to 32 bits it would
    // turn into 0.
    QTest::newRow("past 32 bits") << "4294967296" << false << 0U;
    // The parsed options hold 0 when no window is named, so 0 cannot also be an id.
    QTest::newRow("zero") << "0" << false << 0U;
    QTest::newRow("empty") << "" << false << 0U;
    QTest::newRow("prefix only") << "0x" << false << 0U;
    // The C library's number conversions take a sign and leading blanks, and may stop at trailing
    // text. The rows from here on demand a stricter reading: digits alone, or hexadecimal digits
    // after 0x.
    QTest::newRow("negative") << "-5" << false << 0U;
    QTest::newRow("plus sign") << "+5" << false << 0U;
    QTest::newRow("trailing text") << "12abc" << false << 0U;
    QTest::newRow("hexadecimal without prefix") << "4a" << false << 0U;
    QTest::newRow("blank around") << " 12" << false << 0U;
}

void ScreenOptionsTest::WindowIdsParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, id);

    const std::optional<std::uint32_t> nWindowId = CCommandLineInfo::ParseWindowId(text.toStdString());
    QCOMPARE(nWindowId.has_value(), valid);
    // An empty optional must not be dereferenced; the 0 in the invalid rows only fills the column.
    if (valid)
        QCOMPARE(*nWindowId, id);
}

void ScreenOptionsTest::OptionsParse_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("root");
    QTest::addColumn<quint32>("windowId");
    QTest::addColumn<QString>("error");

    using V = std::vector<std::string>;
    QTest::newRow("none") << V{} << false << false << 0U << "";
    QTest::newRow("full screen") << V{"--fullscreen"} << true << false << 0U << "";
    QTest::newRow("root") << V{"--root"} << false << true << 0U << "";
    QTest::newRow("window id") << V{"--window-id", "0x200003"} << false << false << 0x200003U << "";
    QTest::newRow("window id, joined") << V{"--window-id=77"} << false << false << 77U << "";
    QTest::newRow("window id missing")
        << V{"--window-id"} << false << false << 0U << "option '--window-id' needs an X11 window id";
    QTest::newRow("window id not a number")
        << V{"--window-id", "front"} << false << false << 0U << "'front' is not an X11 window id";
    QTest::newRow("full screen takes no value")
        << V{"--fullscreen=yes"} << false << false << 0U << "unknown option '--fullscreen=yes'";
}

void ScreenOptionsTest::OptionsParse() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(bool, fullScreen);
    QFETCH(bool, root);
    QFETCH(quint32, windowId);
    QFETCH(QString, error);

    CCommandLineInfo info;
    info.ParseCommandLine(args);
    QCOMPARE(info.m_bFullScreen, fullScreen);
    QCOMPARE(info.m_bRoot, root);
    QCOMPARE(info.m_nWindowId, windowId);
    QCOMPARE(QString::fromStdString(info.m_strError), error);
    // The action has no column of its own: an empty error text means Run, any other means Error.
    QCOMPARE(info.m_action,
             error.isEmpty() ? CCommandLineInfo::Action::Run : CCommandLineInfo::Action::Error);
}

QTEST_MAIN(ScreenOptionsTest)
#include "ScreenOptionsTest.moc"
