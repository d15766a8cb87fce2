// The crossing between the program's byte strings (texts and file names) and Qt's text.
#include "QtText.h"

#include <QtTest>

#include <string>

class TestQtText : public QObject {
    Q_OBJECT

private slots:
    void toQString_data();
    void toQString();
    void toStdString_data();
    void toStdString();
    void fileNameRoundTrip_data();
    void fileNameRoundTrip();
};

void TestQtText::toQString_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("Go to URL...") << QStringLiteral("Go to URL...");
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QStringLiteral("caf\u00E9 \u20AC");
    QTest::newRow("latin-1") << QByteArray("caf\xE9") << QStringLiteral("caf\u00E9");
    // One byte that is not UTF-8 makes the whole string Latin-1.
    QTest::newRow("utf-8 with a stray byte")
        << QByteArray("\xC3\xA9\xFF") << QStringLiteral("\u00C3\u00A9\u00FF");
    QTest::newRow("replacement character kept") << QByteArray("a\xEF\xBF\xBD") << QStringLiteral("a\uFFFD");
    QTest::newRow("nul kept") << QByteArray("a\0b", 3)
                              << QString(QStringLiteral("a") + QChar() + QStringLiteral("b"));
}

void TestQtText::toQString() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(ToQString(bytes.toStdString()), text);
    QCOMPARE(ToQString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))), text);
}

void TestQtText::toStdString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("http://a.example/") << QByteArray("http://a.example/");
    QTest::newRow("non-ascii as utf-8") << QStringLiteral("caf\u00E9") << QByteArray("caf\xC3\xA9");
}

void TestQtText::toStdString() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(ToStdString(text)), bytes);
}

void TestQtText::fileNameRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("/tmp/a b.kvn");
    QTest::newRow("utf-8") << QByteArray("/tmp/caf\xC3\xA9.kvn");
}

// A file name comes back as the bytes it went in as, and Qt reads it the way QFile does.
void TestQtText::fileNameRoundTrip() {
    QFETCH(QByteArray, bytes);
    const QString path = FileNameToQString(bytes.toStdString());
    QCOMPARE(path, QFile::decodeName(bytes));
    QCOMPARE(QByteArray::fromStdString(FileNameToStdString(path)), bytes);
}

QTEST_MAIN(TestQtText)
#include "QtTextTest.moc"
