/*
 * Gives a recent file list one path and compares the display name it builds for that path with the
 * expected text, as the path's length and the current folder change from row to row. The list is
 * made anew for each row, and the path just added is asked for at index 0.
 */
#include "RecentFileList.h"

#include <QTest>

class RecentFileListTest : public QObject {
    Q_OBJECT

private slots:
    void DisplayNames_data();
    void DisplayNames();
};

void RecentFileListTest::DisplayNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("currentDir");
    QTest::addColumn<QString>("shown");

    QTest::newRow("short path") << "/tmp/a.kvn"
                                << "/home"
                                << "&1 /tmp/a.kvn";
    QTest::newRow("in the current folder") << "/home/user/work/long-folder-name/notes.kvn"
                                           << "/home/user/work/long-folder-name"
                                           << "&1 notes.kvn";
    QTest::newRow("current folder with slash") << "/srv/x/notes.kvn"
                                               << "/srv/x/"
                                               << "&1 notes.kvn";
    // The current folder leads this path, but the file lies one folder deeper, in y, so the whole
    // path shows.
    QTest::newRow("below the current folder") << "/srv/x/y/notes.kvn"
                                              << "/srv/x"
                                              << "&1 /srv/x/y/notes.kvn";
    // The 44 characters of this path become 25, with whole folders taken from the middle. Keeping
    // collages as well would take 34.
    QTest::newRow("long path keeps its head") << "/home/user/pictures/collages/2024/summer.kvn"
                                              << "/"
                                              << "&1 /home/.../2024/summer.kvn";
    QTest::newRow("only the head and the name fit") << "/home/user/pictures/collages/very-long-name.kvn"
                                                    << "/"
                                                    << "&1 /home/.../very-long-name.kvn";
    QTest::newRow("the name alone") << "/home/user/pictures/an-extremely-long-file-name.kvn"
                                    << "/"
                                    << "&1 an-extremely-long-file-name.kvn";
    // A single ampersand in a menu text marks the next character as its shortcut, so the one in
    // the name is doubled, while the one before the 1 stays single.
    QTest::newRow("ampersand shown as it is") << "/tmp/R&D.kvn"
                                              << "/home"
                                              << "&1 /tmp/R&&D.kvn";
}

void RecentFileListTest::DisplayNames() {
    QFETCH(QString, path);
    QFETCH(QString, currentDir);
    QFETCH(QString, shown);

    CRecentFileList list("Kelvane Tests", "RecentFileListTest", 4);
    list.Add(path.toStdString());
    QCOMPARE(QString::fromStdString(list.GetDisplayName(0, currentDir.toStdString())), shown);
}

QTEST_MAIN(RecentFileListTest)
#include "RecentFileListTest.moc"
