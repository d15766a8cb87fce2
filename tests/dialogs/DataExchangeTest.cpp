// The exchange between dialog members and controls, and the dialog-unit conversion.
#include "DataExchange.h"
#include "DialogRecorders.h"
#include "DialogUnits.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

#include <climits>

// Covers the text parsers, then the fields as they are loaded and saved through real controls,
// then the unit conversion. In CDataExchange the second constructor argument gives the direction:
// true saves from control to member, false loads from member to control.
class DataExchangeTest : public QObject {
    Q_OBJECT

private slots:
    void parseInt_data();
    void parseInt();
    void parseUInt_data();
    void parseUInt();
    void intField_data();
    void intField();
    void textFieldLength_data();
    void textFieldLength();
    void checkField_data();
    void checkField();
    void failureStopsLaterMembers();
    void loadShowsOutOfRangeValue();
    void dialogUnits_data();
    void dialogUnits();
    void dialogUnitsFromFont();
};

void DataExchangeTest::parseInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    // In rows with ok false the value is only a filler; parseInt then checks that the output was
    // not touched.
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("5") << true << 5;
    QTest::newRow("blanks around") << QByteArray(" 5 ") << true << 5;
    QTest::newRow("tabs around") << QByteArray("\t42\t") << true << 42;
    QTest::newRow("plus sign") << QByteArray("+7") << true << 7;
    QTest::newRow("minus sign") << QByteArray("-7") << true << -7;
    QTest::newRow("blank before sign") << QByteArray("  -12") << true << -12;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("largest") << QByteArray("2147483647") << true << INT_MAX;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << INT_MIN;
    // Out of range is not a parse error: the call succeeds with the nearest limit. In a field, the
    // range check is then what refuses such a number.
    QTest::newRow("too large saturates") << QByteArray("99999999999999999999") << true << INT_MAX;
    QTest::newRow("too small saturates") << QByteArray("-99999999999") << true << INT_MIN;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blank only") << QByteArray("   ") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    // The whole text has to be a number; a valid beginning is not enough.
    QTest::newRow("trailing letter") << QByteArray("5x") << false << 0;
    QTest::newRow("two numbers") << QByteArray("5 5") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << false << 0;
    QTest::newRow("two signs") << QByteArray("+-5") << false << 0;
    QTest::newRow("hex") << QByteArray("0x10") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    // Blanks and tabs are skipped around the number, other white space is not.
    QTest::newRow("line feed is no blank") << QByteArray("\n5") << false << 0;
}

void DataExchangeTest::parseInt() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // Starts at -1, a value that no failing row names, so a parser that wrote 0 on failure would
    // be noticed.
    int nParsed = -1;
    QCOMPARE(CDataExchange::ParseInt(text.toStdString(), nParsed), ok);
    if (ok)
        QCOMPARE(nParsed, value);
    else
        QCOMPARE(nParsed, -1);
}

void DataExchangeTest::parseUInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("value");
    QTest::newRow("plain") << QByteArray("1000") << true << 1000u;
    QTest::newRow("blanks around") << QByteArray(" \t10 ") << true << 10u;
    QTest::newRow("plus sign") << QByteArray("+30000") << true << 30000u;
    QTest::newRow("largest") << QByteArray("4294967295") << true << UINT_MAX;
    // One above the largest value, so it already saturates to 4294967295.
    QTest::newRow("too large saturates") << QByteArray("4294967296") << true << UINT_MAX;
    // A minus sign is refused outright, even before zero. The C function strtoul would accept "-5"
    // and wrap it round to a huge positive number.
    QTest::newRow("minus sign") << QByteArray("-5") << false << 0u;
    QTest::newRow("minus zero") << QByteArray("-0") << false << 0u;
    QTest::newRow("blank then minus") << QByteArray(" -5") << false << 0u;
    QTest::newRow("empty") << QByteArray("") << false << 0u;
    QTest::newRow("letters") << QByteArray("abc") << false << 0u;
}

void DataExchangeTest::parseUInt() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(uint, value);
    unsigned nParsed = 77;
    QCOMPARE(CDataExchange::ParseUInt(text.toStdString(), nParsed), ok);
    // On failure the 77 set above must still be there.
    QCOMPARE(nParsed, ok ? value : 77u);
}

void DataExchangeTest::intField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // An empty message stands for success. In the failing rows the value is 12, which is what the
    // member holds before the save.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << "50" << 1 << 100 << QString() << 50;
    QTest::newRow("lower bound") << "1" << 1 << 100 << QString() << 1;
    QTest::newRow("below") << "0" << 1 << 100 << "Please enter an integer between 1 and 100." << 12;
    // -1 lies above the upper bound of -2, so this row tests the other end of the range and shows
    // that negative bounds appear correctly in the message.
    QTest::newRow("other bounds") << "-1" << -5 << -2 << "Please enter an integer between -5 and -2." << 12;
    // Text that is no number gets the message without the bounds, since the range is looked at
    // only after parsing has succeeded.
    QTest::newRow("not a number") << "x" << 1 << 100 << "Please enter an integer." << 12;
}

void DataExchangeTest::intField() {
    QFETCH(QString, text);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, message);
    QFETCH(int, value);
    // Must be in place before the save, as it presses OK on the warning; without it the box would
    // wait for a user.
    CMessageRecorder messages;
    QDialog dialog;
    auto* pEdit = new QLineEdit(&dialog);
    dialog.show();
    pEdit->setText(text);
    int nMember = 12;
    CDataExchange dx(&dialog, true);
    QCOMPARE(dx.IntField(pEdit, nMember, min, max), message.isEmpty());
    QCOMPARE(nMember, value);
    QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList(message));
    if (!message.isEmpty()) {
        const CShownMessage& shown = messages.m_messages.first();
        QCOMPARE(shown.strTitle, QStringLiteral("Kelvane"));
        QCOMPARE(shown.nIcon, QMessageBox::Warning);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(shown.bVisible);
        // After a refusal the focus is on the faulty field with its whole text selected, so that
        // typing replaces it at once.
        QCOMPARE(dialog.focusWidget(), pEdit);
        QCOMPARE(pEdit->selectedText(), text);
    }
}

void DataExchangeTest::textFieldLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("at the limit") << 512 << true;
    // 512 is still accepted and 513 is not: the limit is inclusive.
    QTest::newRow("one over") << 513 << false;
}

void DataExchangeTest::textFieldLength() {
    QFETCH(int, length);
    QFETCH(bool, ok);
    CMessageRecorder messages;
    QDialog dialog;
    auto* pEdit = new QLineEdit(&dialog);
    pEdit->setMaxLength(32767); // an unlimited field, so that the save rule itself is seen
    const QString text(length, QLatin1Char('a'));
    pEdit->setText(text);
    std::string strMember = "old";
    CDataExchange dx(&dialog, true);
    QCOMPARE(dx.TextField(pEdit, strMember, 512), ok);
    // Text that is too long is refused as a whole and not cut to fit, so the member keeps "old".
    QCOMPARE(QString::fromStdString(strMember), ok ? text : QStringLiteral("old"));
    QCOMPARE(messages.Texts(),
             ok ? QStringList() : QStringList(QStringLiteral("Please enter no more than 512 characters.")));
}

void DataExchangeTest::checkField_data() {
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("saved");
    QTest::newRow("clear") << 0 << int(Qt::Unchecked) << 0;
    QTest::newRow("checked") << 1 << int(Qt::Checked) << 1;
    // The third state can be loaded but not saved: 2 shows a partly checked box, and saving turns
    // the member into 1.
    QTest::newRow("indeterminate") << 2 << int(Qt::PartiallyChecked) << 1;
    // Only 1 and 2 have a meaning of their own when loading; 7 is shown as a clear box, and saving
    // then brings the member to 0.
    QTest::newRow("other counts as clear") << 7 << int(Qt::Unchecked) << 0;
    QTest::newRow("negative counts as clear") << -1 << int(Qt::Unchecked) << 0;
}

void DataExchangeTest::checkField() {
    QFETCH(int, member);
    QFETCH(int, state);
    QFETCH(int, saved);
    QDialog dialog;
    auto* pCheck = new QCheckBox(&dialog);
    int nValue = member;
    CDataExchange load(&dialog, false);
    QVERIFY(load.CheckField(pCheck, nValue));
    QCOMPARE(int(pCheck->checkState()), state);
    CDataExchange save(&dialog, true);
    QVERIFY(save.CheckField(pCheck, nValue));
    QCOMPARE(nValue, saved);
    // Whatever the box shows, only clear or checked comes back.
    for (int i = 0; i < 3; ++i) {
        // A QCheckBox set to partly checked also gets its third state switched on, so in that row
        // the three clicks pass through checked, clear and partly checked. In the other rows the
        // box just alternates.
        pCheck->click();
        CDataExchange again(&dialog, true);
        QVERIFY(again.CheckField(pCheck, nValue));
        QCOMPARE(nValue, pCheck->checkState() == Qt::Unchecked ? 0 : 1);
    }
}

void DataExchangeTest::failureStopsLaterMembers() {
    CMessageRecorder messages;
    QDialog dialog;
    auto* pFirst = new QLineEdit(&dialog);
    auto* pSecond = new QLineEdit(&dialog);
    auto* pCheck = new QCheckBox(&dialog);
    pFirst->setText(QStringLiteral("abc"));
    pSecond->setText(QStringLiteral("new"));
    pCheck->setChecked(true);
    int nFirst = 3;
    std::string strSecond = "old";
    int nCheck = 0;
    // One exchange object serves all three fields, because the failure is remembered in it. A new
    // object for each field would let the later ones through.
    CDataExchange dx(&dialog, true);
    QVERIFY(!dx.IntField(pFirst, nFirst, 1, 10));
    // "new" is a valid text and the box below is checked, so both are refused only because of the
    // earlier failure. This keeps the members after the faulty one as they were.
    QVERIFY(!dx.TextField(pSecond, strSecond, 512));
    QVERIFY(!dx.CheckField(pCheck, nCheck));
    QVERIFY(dx.Failed());
    QCOMPARE(nFirst, 3);
    QCOMPARE(strSecond, std::string("old"));
    QCOMPARE(nCheck, 0);
    // The refused later fields stay silent, so the user sees one message for one mistake.
    QCOMPARE(messages.m_messages.size(), 1);
}

void DataExchangeTest::loadShowsOutOfRangeValue() {
    CMessageRecorder messages;
    QDialog dialog;
    auto* pEdit = new QLineEdit(&dialog);
    int nValue = 500;
    // Larger than INT_MAX, 2147483647, so it would show as a negative number if it went through a
    // signed int.
    unsigned nUnsigned = 4000000000u;
    CDataExchange dx(&dialog, false);
    // The range applies to saving only: 500 is shown although 1 to 100 is given, and no message
    // appears.
    QVERIFY(dx.IntField(pEdit, nValue, 1, 100));
    QCOMPARE(pEdit->text(), QStringLiteral("500"));
    QVERIFY(dx.UIntField(pEdit, nUnsigned, 10, 30000));
    QCOMPARE(pEdit->text(), QStringLiteral("4000000000"));
    QVERIFY(messages.m_messages.isEmpty());
}

void DataExchangeTest::dialogUnits_data() {
    QTest::addColumn<int>("avgWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // The classic 8-point dialog font: 6 by 13 pixels.
    QTest::newRow("button 6x13") << 6 << 13 << QRect(129, 7, 50, 14) << QRect(194, 11, 75, 23);
    QTest::newRow("dialog 6x13") << 6 << 13 << QRect(0, 0, 186, 47) << QRect(0, 0, 279, 76);
    // The width shows that halves round up: 62 * 7 / 4 = 108.5 gives 109. The height of 16 makes
    // each vertical unit exactly 2 pixels.
    QTest::newRow("wider font") << 7 << 16 << QRect(7, 18, 62, 14) << QRect(12, 36, 109, 28);
    QTest::newRow("zero") << 7 << 16 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
}

void DataExchangeTest::dialogUnits() {
    QFETCH(int, avgWidth);
    QFETCH(int, height);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(CDialogUnits(avgWidth, height).ToPixels(units), pixels);
}

void DataExchangeTest::dialogUnitsFromFont() {
    // Where this font is not installed Qt picks another, so the expected values are measured from
    // the same QFont and not written as numbers.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    const CDialogUnits units(font);
    const QFontMetrics metrics(font);
    const int nAlphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Within half a pixel of the exact average, and the full line height.
    QVERIFY(qAbs(units.AverageWidth() * 52 - nAlphabet) <= 26);
    QCOMPARE(units.Height(), metrics.height());
    // By definition 4 horizontal units are one average width and 8 vertical units one line height,
    // so no rounding comes in here.
    QCOMPARE(units.ToPixelsX(4), units.AverageWidth());
    QCOMPARE(units.ToPixelsY(8), units.Height());
}

QTEST_MAIN(DataExchangeTest)
#include "DataExchangeTest.moc"
