// The About box and the shutdown notice.
#include "AboutDlg.h"
#include "BuildSettings.h"
#include "DialogRecorders.h"
#include "DialogUnits.h"
#include "ShutdownNoticeDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// Finds a label by its object name, so renaming a control in a dialog breaks these tests. In
// builds without Q_ASSERT a missing label comes back as null.
QLabel* Label(QWidget& dialog, const char* pszName) {
    auto* pLabel = dialog.findChild<QLabel*>(QLatin1String(pszName));
    Q_ASSERT(pLabel);
    return pLabel;
}

// How many pixels of a widget's picture are pure blue.
int BluePixels(QWidget* pWidget) {
    // The widget is rendered into a pixmap, so windows lying over it on the screen do not affect
    // the count.
    const QImage image = pWidget->grab().toImage();
    int nBlue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Limits are used instead of an exact (0, 0, 255), since smoothed text has blended
            // edges: (60, 60, 255) counts, (128, 128, 255) does not. The comparison adds 1 or 0.
            nBlue += colour.red() < 80 && colour.green() < 80 && colour.blue() > 200;
        }
    return nBlue;
}

} // namespace

// QtTest runs each private slot as a test of its own; aboutClicks runs once for each row of
// aboutClicks_data.
class AboutShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void aboutTexts();
    void aboutLayout();
    void aboutContactIsBlue();
    void aboutClicks_data();
    void aboutClicks();
    void shutdownNoticePaintedWhenShown();
};

void AboutShutdownTest::aboutTexts() {
    CAboutDlg dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Kelvane"));
    QCOMPARE(Label(dlg, "labelVersion")->text(), QStringLiteral("Kelvane Version 1.02"));
    // The line above fixes the version as plain text and this one ties it to the build setting, so
    // a change of version needs both the setting and that literal changed.
    QCOMPARE(Label(dlg, "labelVersion")->text(), QStringLiteral("Kelvane Version " KELVANE_VERSION_TEXT));
    QCOMPARE(Label(dlg, "labelContact")->text(),
             QStringLiteral(KELVANE_CONTACT_NAME " (" KELVANE_CONTACT_ADDRESS ")"));
    QCOMPARE(Label(dlg, "labelMode")->text(),
             QString::fromLatin1(KELVANE_DEFAULT_MODERN_WEB ? "Default mode: modern web"
                                                            : "Default mode: classic"));
    auto* pOK = dlg.findChild<QPushButton*>(QStringLiteral("buttonOK"));
    QCOMPARE(pOK->text(), QStringLiteral("OK"));
    QVERIFY(pOK->isDefault());
    // Asks the dialog for its own focus child, which does not require the window to be the active
    // one on the desktop.
    QCOMPARE(dlg.focusWidget(), pOK);
    // With the program's icon in the build it is shown; without it the place stays empty.
    const bool bHaveIcon = !QIcon(QStringLiteral(":/icons/kelvane.png")).isNull();
    QCOMPARE(!Label(dlg, "labelIcon")->pixmap().isNull(), bHaveIcon);
    QTest::mouseClick(pOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void AboutShutdownTest::aboutLayout() {
    CAboutDlg dlg;
    dlg.show();
    const CDialogUnits dlu(dlg.font());
    QCOMPARE(dlg.height(), dlu.ToPixelsY(68));
    // Only a lower bound, because a long contact line may widen the dialog; the height is fixed.
    QVERIFY(dlg.width() >= dlu.ToPixelsX(234));
    // The button ends at 177 + 50 = 227 units, which leaves a margin of 7 in the basic width of
    // 234. It keeps this place even when the dialog is wider.
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("buttonOK"))->geometry(),
             dlu.ToPixels(QRect(177, 7, 50, 14)));
    QCOMPARE(Label(dlg, "labelVersion")->geometry(), dlu.ToPixels(QRect(45, 14, 119, 8)));
    QCOMPARE(Label(dlg, "labelMode")->geometry(), dlu.ToPixels(QRect(45, 25, 153, 8)));
    // Only the corner is compared, so the size of the icon label is left open.
    QCOMPARE(Label(dlg, "labelIcon")->pos(), dlu.ToPixels(QRect(11, 17, 20, 20)).topLeft());
    // Every text fits its line, however long the contact of the build is.
    for (const char* pszName : {"labelVersion", "labelMode", "labelContact"}) {
        QLabel* pLabel = Label(dlg, pszName);
        QVERIFY2(pLabel->fontMetrics().horizontalAdvance(pLabel->text()) <= pLabel->width(), pszName);
        QVERIFY(dlg.rect().contains(pLabel->geometry()));
    }
    QLabel* pContact = Label(dlg, "labelContact");
    QCOMPARE(pContact->pos(), dlu.ToPixels(QRect(45, 37, 153, 8)).topLeft());
    // 153 units is the least width of the contact line; the loop above checks that it has grown
    // far enough for its text.
    QVERIFY(pContact->width() >= dlu.ToPixelsX(153));
}

void AboutShutdownTest::aboutContactIsBlue() {
    CAboutDlg dlg;
    dlg.show();
    QLabel* pContact = Label(dlg, "labelContact");
    QLabel* pVersion = Label(dlg, "labelVersion");
    QCOMPARE(pContact->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(pVersion->palette().color(QPalette::WindowText) != QColor(0, 0, 255));
    // The palette only says which colour is asked for; counting pixels shows that it is really
    // painted. The zero counts below show that the blue stays on the contact line.
    QVERIFY(BluePixels(pContact) > 20);
    QCOMPARE(BluePixels(pVersion), 0);
    QCOMPARE(BluePixels(dlg.findChild<QPushButton*>(QStringLiteral("buttonOK"))), 0);
}

void AboutShutdownTest::aboutClicks_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<int>("opened");
    // Columns after the label: single clicks, double-clicks, and the number of mail links that
    // must have been opened.
    QTest::newRow("contact once") << "labelContact" << 1 << 0 << 1;
    QTest::newRow("contact three times") << "labelContact" << 3 << 0 << 3;
    // The second click of a double-click is not a new click.
    QTest::newRow("contact double-click") << "labelContact" << 0 << 1 << 1;
    QTest::newRow("contact two double-clicks") << "labelContact" << 0 << 2 << 2;
    // One for the single click and one for the first press and release of the double-click: 1 + 1
    // = 2.
    QTest::newRow("contact click then double-click") << "labelContact" << 1 << 1 << 2;
    QTest::newRow("version line") << "labelVersion" << 2 << 1 << 0;
    QTest::newRow("icon") << "labelIcon" << 1 << 1 << 0;
}

void AboutShutdownTest::aboutClicks() {
    QFETCH(QString, label);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);
    QFETCH(int, opened);
    // Must exist before the first click, so that the mailto link is recorded here and not passed
    // to the desktop's mail program.
    CUrlRecorder urls;
    CAboutDlg dlg;
    dlg.show();
    auto* pLabel = dlg.findChild<QLabel*>(label);
    QVERIFY(pLabel);
    // A point close to the left edge, at half height, so that it falls on the label's text and not
    // in empty space to the right of a short line.
    const QPoint point(4, pLabel->height() / 2);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(pLabel, Qt::LeftButton, Qt::NoModifier, point);
    // The events of a real double-click: press, release, double-click, release.
    for (int i = 0; i < doubleClicks; ++i) {
        QTest::mousePress(pLabel, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(pLabel, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(pLabel, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(pLabel, Qt::LeftButton, Qt::NoModifier, point);
    }
    QCOMPARE(urls.m_urls.size(), opened);
    for (const QUrl& url : urls.m_urls)
        QCOMPARE(url, QUrl(QStringLiteral("mailto:" KELVANE_CONTACT_ADDRESS)));
    // A click on any of the labels must leave the dialog open.
    QVERIFY(dlg.isVisible());
}

void AboutShutdownTest::shutdownNoticePaintedWhenShown() {
    CShutdownNoticeDlg notice;
    // Constructing the notice must not paint it, so the count checked after ShowAndPaint comes
    // from that call.
    QCOMPARE(notice.PaintCount(), 0);
    notice.ShowAndPaint();
    // Painted before the call returns, with no event loop run by the caller.
    QVERIFY(notice.isVisible());
    QVERIFY(notice.PaintCount() > 0);
    QVERIFY(notice.windowTitle().isEmpty());
    QVERIFY(notice.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!notice.isModal());
    QLabel* pText = Label(notice, "labelNotice");
    QCOMPARE(pText->text(), QStringLiteral("Please be patient as Kelvane terminates..."));
    QCOMPARE(pText->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QVERIFY(pText->fontMetrics().horizontalAdvance(pText->text()) <= pText->width());
    const CDialogUnits dlu(notice.font());
    // The text has a margin of 7 units on all sides: 7 + 159 + 7 = 173 across and 7 + 24 + 7 = 38
    // down.
    QCOMPARE(notice.size(), QSize(dlu.ToPixelsX(173), dlu.ToPixelsY(38)));
    QCOMPARE(pText->geometry(), dlu.ToPixels(QRect(7, 7, 159, 24)));
    const QPoint screenCentre = notice.screen()->geometry().center();
    // A distance of up to 2 is allowed, horizontal and vertical added together, since centres are
    // whole pixels and an even size has no exact middle.
    QVERIFY((notice.geometry().center() - screenCentre).manhattanLength() <= 2);
}

QTEST_MAIN(AboutShutdownTest)
#include "AboutShutdownTest.moc"
