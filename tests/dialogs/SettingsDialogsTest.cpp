// The three settings dialogs as the user drives them: what they show, what OK accepts,
// what it refuses and with which message, and their layout.
#include "DialogRecorders.h"
#include "DialogUnits.h"
#include "GoToUrlDlg.h"
#include "SetNumberImagesDlg.h"
#include "SetPauseDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kURLMessage =
    QStringLiteral("Please check that URL is properly formatted (include \"http://\"");

QLineEdit* Edit(QWidget& dialog, const char* pszName) {
    auto* pEdit = dialog.findChild<QLineEdit*>(QLatin1String(pszName));
    Q_ASSERT(pEdit);
    return pEdit;
}

QPushButton* Button(QWidget& dialog, const char* pszName) {
    auto* pButton = dialog.findChild<QPushButton*>(QLatin1String(pszName));
    Q_ASSERT(pButton);
    return pButton;
}

// Replaces the field's text the way a user does: select all, type.
void Type(QLineEdit* pEdit, const QString& text) {
    pEdit->setFocus();
    pEdit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(pEdit, Qt::Key_Delete);
    else
        QTest::keyClicks(pEdit, text);
}

std::unique_ptr<CKelvaneDialog> MakeDialog(const QString& name) {
    if (name == QLatin1String("SetNumberImages"))
        return std::make_unique<CSetNumberImagesDlg>();
    if (name == QLatin1String("SetPause"))
        return std::make_unique<CSetPauseDlg>();
    return std::make_unique<CGoToUrlDlg>();
}

} // namespace

class SettingsDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void numberImages_data();
    void numberImages();
    void pause_data();
    void pause();
    void opensWithCallersValues();
    void cancelAfterFailedOkKeepsValues();
    void goToUrl_data();
    void goToUrl();
    void goToUrlChecksWhatIsTyped();
    void goToUrlRestartBox_data();
    void goToUrlRestartBox();
    void goToUrlFieldLimit();
    void layout_data();
    void layout();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void typingAtOnceReplacesTheValue_data();
    void typingAtOnceReplacesTheValue();
};

void SettingsDialogsTest::numberImages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("value");
    const QString range = QStringLiteral("Please enter an integer between 1 and 100.");
    const QString integer = QStringLiteral("Please enter an integer.");
    QTest::newRow("5") << "5" << QString() << 5;
    QTest::newRow("blanks around 5") << " 5 " << QString() << 5;
    QTest::newRow("plus sign") << "+20" << QString() << 20;
    QTest::newRow("lower bound") << "1" << QString() << 1;
    QTest::newRow("upper bound") << "100" << QString() << 100;
    QTest::newRow("0") << "0" << range << 12;
    QTest::newRow("101") << "101" << range << 12;
    QTest::newRow("negative") << "-3" << range << 12;
    QTest::newRow("huge") << "99999999999" << range << 12;
    QTest::newRow("abc") << "abc" << integer << 12;
    QTest::newRow("5x") << "5x" << integer << 12;
    QTest::newRow("empty") << "" << integer << 12;
    QTest::newRow("two numbers") << "5 5" << integer << 12;
}

void SettingsDialogsTest::numberImages() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, value);
    CMessageRecorder messages;
    CSetNumberImagesDlg dlg;
    dlg.m_nImages = 12;
    dlg.show();
    QLineEdit* pEdit = Edit(dlg, "editNumber");
    Type(pEdit, text);
    QTest::mouseClick(Button(dlg, "buttonOK"), Qt::LeftButton);
    QCOMPARE(dlg.m_nImages, value);
    if (message.isEmpty()) {
        QVERIFY(messages.m_messages.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        return;
    }
    QCOMPARE(messages.Texts(), QStringList(message));
    QCOMPARE(messages.m_messages.first().strTitle, QStringLiteral("Kelvane"));
    QCOMPARE(messages.m_messages.first().nIcon, QMessageBox::Warning);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.focusWidget(), pEdit);
    QCOMPARE(pEdit->text(), text);
    QCOMPARE(pEdit->selectedText(), text);
}

void SettingsDialogsTest::pause_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<uint>("value");
    const QString range = QStringLiteral("Please enter an integer between 10 and 30000.");
    const QString positive = QStringLiteral("Please enter a positive integer.");
    QTest::newRow("10") << "10" << QString() << 10u;
    QTest::newRow("30000") << "30000" << QString() << 30000u;
    QTest::newRow("tab and plus") << "\t+250" << QString() << 250u;
    QTest::newRow("9") << "9" << range << 1000u;
    QTest::newRow("30001") << "30001" << range << 1000u;
    QTest::newRow("huge") << "4294967296" << range << 1000u;
    QTest::newRow("-5") << "-5" << positive << 1000u;
    QTest::newRow("minus zero") << "-0" << positive << 1000u;
    QTest::newRow("empty") << "" << positive << 1000u;
    QTest::newRow("letters") << "fast" << positive << 1000u;
}

void SettingsDialogsTest::pause() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(uint, value);
    CMessageRecorder messages;
    CSetPauseDlg dlg;
    dlg.m_nPause = 1000;
    dlg.show();
    QLineEdit* pEdit = Edit(dlg, "editPause");
    Type(pEdit, text);
    QTest::keyClick(pEdit, Qt::Key_Return); // Enter presses the default button, OK
    QCOMPARE(dlg.m_nPause, value);
    QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList(message));
    QCOMPARE(dlg.isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(dlg.focusWidget(), pEdit);
        QCOMPARE(pEdit->selectedText(), text);
    }
}

void SettingsDialogsTest::opensWithCallersValues() {
    CMessageRecorder messages;
    CSetNumberImagesDlg number;
    number.m_nImages = 12;
    number.show();
    QCOMPARE(Edit(number, "editNumber")->text(), QStringLiteral("12"));
    CSetPauseDlg pause;
    pause.m_nPause = 1000;
    pause.show();
    QCOMPARE(Edit(pause, "editPause")->text(), QStringLiteral("1000"));
    // A value out of range is shown as it is, without a message.
    CSetNumberImagesDlg outside;
    outside.m_nImages = 250;
    outside.show();
    QCOMPARE(Edit(outside, "editNumber")->text(), QStringLiteral("250"));
    QVERIFY(messages.m_messages.isEmpty());
    // The constructors' own values.
    QCOMPARE(CSetNumberImagesDlg().m_nImages, 0);
    QCOMPARE(CSetPauseDlg().m_nPause, 0u);
    QCOMPARE(CGoToUrlDlg().m_strURL, std::string("http://"));
    QCOMPARE(CGoToUrlDlg().m_bRestart, 0);
}

void SettingsDialogsTest::cancelAfterFailedOkKeepsValues() {
    CMessageRecorder messages;
    CSetNumberImagesDlg dlg;
    dlg.m_nImages = 12;
    int nResult = -1;
    QTimer::singleShot(0, &dlg, [&] {
        Type(Edit(dlg, "editNumber"), QStringLiteral("0"));
        QTest::mouseClick(Button(dlg, "buttonOK"), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(Button(dlg, "buttonCancel"), Qt::LeftButton);
    });
    nResult = dlg.exec();
    QCOMPARE(nResult, int(QDialog::Rejected));
    QCOMPARE(dlg.m_nImages, 12);
    QCOMPARE(messages.Texts(), QStringList(QStringLiteral("Please enter an integer between 1 and 100.")));

    CGoToUrlDlg url;
    url.m_strURL = "http://a.example/";
    url.m_bRestart = 1;
    QTimer::singleShot(0, &url, [&] {
        Type(Edit(url, "editURL"), QStringLiteral("no scheme"));
        url.findChild<QCheckBox*>(QStringLiteral("checkRestart"))->click();
        QTest::mouseClick(Button(url, "buttonOK"), Qt::LeftButton);
        QTest::keyClick(&url, Qt::Key_Escape);
    });
    QCOMPARE(url.exec(), int(QDialog::Rejected));
    QCOMPARE(url.m_strURL, std::string("http://a.example/"));
    QCOMPARE(url.m_bRestart, 1);
}

void SettingsDialogsTest::goToUrl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http page") << "http://www.example.com/dir/page.html" << true;
    QTest::newRow("server only") << "http://h" << true;
    QTest::newRow("upper case") << "HTTP://WWW.X.COM/A.HTML" << true;
    QTest::newRow("port") << "http://h:8080/x" << true;
    QTest::newRow("https") << "https://h/x" << true;
    QTest::newRow("other scheme") << "ftp://h/" << true;
    QTest::newRow("mailto parses") << "mailto:a@b.c" << true;
    QTest::newRow("bare server") << "www.example.com" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("scheme only") << "http://" << false;
    QTest::newRow("no slashes") << "http:page.html" << false;
    QTest::newRow("bad port") << "http://h:99999/" << false;
    QTest::newRow("relative") << "/x" << false;
}

void SettingsDialogsTest::goToUrl() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    CMessageRecorder messages;
    CGoToUrlDlg dlg;
    dlg.m_strURL = "http://";
    dlg.m_bRestart = 1;
    dlg.show();
    Type(Edit(dlg, "editURL"), text);
    QTest::mouseClick(Button(dlg, "buttonOK"), Qt::LeftButton);
    QCOMPARE(dlg.isVisible(), !accepted);
    QCOMPARE(messages.Texts(), accepted ? QStringList() : QStringList(kURLMessage));
    QCOMPARE(QString::fromStdString(dlg.m_strURL), accepted ? text : QStringLiteral("http://"));
    QCOMPARE(dlg.m_bRestart, 1);
    if (!accepted) {
        QCOMPARE(messages.m_messages.first().strTitle, QStringLiteral("Kelvane"));
        QCOMPARE(messages.m_messages.first().nIcon, QMessageBox::Warning);
        QCOMPARE(messages.m_messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

void SettingsDialogsTest::goToUrlChecksWhatIsTyped() {
    CMessageRecorder messages;
    std::string strLast = "http://";
    {
        CGoToUrlDlg first;
        first.m_strURL = strLast;
        first.show();
        Type(Edit(first, "editURL"), QStringLiteral("http://first.example/start.html"));
        QTest::mouseClick(Button(first, "buttonOK"), Qt::LeftButton);
        QCOMPARE(first.result(), int(QDialog::Accepted));
        strLast = first.m_strURL;
    }
    CGoToUrlDlg second;
    second.m_strURL = strLast;
    second.show();
    QLineEdit* pEdit = Edit(second, "editURL");
    QCOMPARE(pEdit->text(), QStringLiteral("http://first.example/start.html"));
    Type(pEdit, QStringLiteral("first.example"));
    QTest::mouseClick(Button(second, "buttonOK"), Qt::LeftButton);
    QCOMPARE(messages.Texts(), QStringList(kURLMessage));
    QVERIFY(second.isVisible());
    QCOMPARE(second.m_strURL, strLast);
}

void SettingsDialogsTest::goToUrlRestartBox_data() {
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("result");
    QTest::newRow("checked stays") << 1 << false << 1;
    QTest::newRow("checked then cleared") << 1 << true << 0;
    QTest::newRow("clear then checked") << 0 << true << 1;
    QTest::newRow("other value counts as clear") << 5 << false << 0;
}

void SettingsDialogsTest::goToUrlRestartBox() {
    QFETCH(int, member);
    QFETCH(bool, click);
    QFETCH(int, result);
    CGoToUrlDlg dlg;
    dlg.m_strURL = "http://h/";
    dlg.m_bRestart = member;
    dlg.show();
    auto* pCheck = dlg.findChild<QCheckBox*>(QStringLiteral("checkRestart"));
    QCOMPARE(pCheck->isChecked(), member == 1);
    if (click)
        QTest::mouseClick(pCheck, Qt::LeftButton);
    QTest::mouseClick(Button(dlg, "buttonOK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_bRestart, result);
}

void SettingsDialogsTest::goToUrlFieldLimit() {
    CGoToUrlDlg dlg;
    dlg.show();
    QLineEdit* pEdit = Edit(dlg, "editURL");
    QCOMPARE(pEdit->maxLength(), 512);
    const QString strLong = QStringLiteral("http://h/") + QString(600, QLatin1Char('a'));
    pEdit->selectAll();
    pEdit->insert(strLong); // as a paste would
    QCOMPARE(pEdit->text().size(), 512);
    QTest::mouseClick(Button(dlg, "buttonOK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(dlg.m_strURL), strLong.left(512));
}

void SettingsDialogsTest::layout_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    const QString n = QStringLiteral("SetNumberImages");
    const QString nCaption = QStringLiteral("Set Number of Images");
    QTest::newRow("number OK") << n << nCaption << QSize(186, 47) << "buttonOK"
                               << "OK" << QRect(129, 7, 50, 14);
    QTest::newRow("number Cancel") << n << nCaption << QSize(186, 47) << "buttonCancel"
                                   << "Cancel" << QRect(129, 24, 50, 14);
    QTest::newRow("number label") << n << nCaption << QSize(186, 47) << "labelNumber"
                                  << "Number of Images" << QRect(7, 18, 62, 14);
    QTest::newRow("number edit") << n << nCaption << QSize(186, 47) << "editNumber"
                                 << "" << QRect(76, 16, 43, 13);
    const QString p = QStringLiteral("SetPause");
    const QString pCaption = QStringLiteral("Set Pause Duration between image loads...");
    QTest::newRow("pause OK") << p << pCaption << QSize(199, 49) << "buttonOK"
                              << "OK" << QRect(142, 7, 50, 14);
    QTest::newRow("pause label") << p << pCaption << QSize(199, 49) << "labelPause"
                                 << "Duration (10 - 30000)" << QRect(7, 9, 76, 13);
    QTest::newRow("pause edit") << p << pCaption << QSize(199, 49) << "editPause"
                                << "" << QRect(87, 7, 43, 12);
    const QString g = QStringLiteral("GoToUrl");
    const QString gCaption = QStringLiteral("Go to URL...");
    QTest::newRow("url Cancel") << g << gCaption << QSize(245, 49) << "buttonCancel"
                                << "Cancel" << QRect(188, 24, 50, 14);
    QTest::newRow("url label") << g << gCaption << QSize(245, 49) << "labelURL"
                               << "URL:" << QRect(8, 9, 21, 9);
    QTest::newRow("url edit") << g << gCaption << QSize(245, 49) << "editURL"
                              << "" << QRect(31, 7, 152, 13);
    QTest::newRow("url check") << g << gCaption << QSize(245, 49) << "checkRestart"
                               << "Restart fresh search from this URL" << QRect(32, 25, 132, 9);
}

void SettingsDialogsTest::layout() {
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QString, child);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    std::unique_ptr<CKelvaneDialog> pDlg = MakeDialog(dialog);
    pDlg->show();
    const CDialogUnits dlu(pDlg->font());
    QCOMPARE(pDlg->windowTitle(), caption);
    QCOMPARE(pDlg->size(), QSize(dlu.ToPixelsX(size.width()), dlu.ToPixelsY(size.height())));
    auto* pChild = pDlg->findChild<QWidget*>(child);
    QVERIFY(pChild);
    QCOMPARE(pChild->geometry(), dlu.ToPixels(units));
    QString shown;
    if (auto* pLabel = qobject_cast<QLabel*>(pChild))
        shown = pLabel->text();
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pChild))
        shown = pButton->text();
    if (!text.isEmpty()) {
        QCOMPARE(shown, text);
        // The text fits its control with the dialog's font.
        QVERIFY2(pChild->sizeHint().width() <= pChild->width() ||
                     pChild->fontMetrics().horizontalAdvance(text) <= pChild->width(),
                 qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                                .arg(text)
                                .arg(pChild->fontMetrics().horizontalAdvance(text))
                                .arg(pChild->width())));
    }
}

void SettingsDialogsTest::focusAndTabOrder_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("number") << "SetNumberImages" << QStringList{"editNumber", "buttonOK", "buttonCancel"};
    QTest::newRow("pause") << "SetPause" << QStringList{"editPause", "buttonOK", "buttonCancel"};
    QTest::newRow("url") << "GoToUrl" << QStringList{"editURL", "checkRestart", "buttonOK", "buttonCancel"};
}

void SettingsDialogsTest::focusAndTabOrder() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, chain);
    std::unique_ptr<CKelvaneDialog> pDlg = MakeDialog(dialog);
    pDlg->show();
    QVERIFY(QTest::qWaitForWindowActive(pDlg.get()));
    QCOMPARE(pDlg->focusWidget()->objectName(), chain.first());
    QVERIFY(Button(*pDlg, "buttonOK")->isDefault());
    QStringList visited;
    for (int i = 0; i < chain.size(); ++i) {
        visited.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, chain);
    QCOMPARE(QApplication::focusWidget()->objectName(), chain.first());
}

void SettingsDialogsTest::typingAtOnceReplacesTheValue_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::newRow("number") << "SetNumberImages"
                            << "25";
    QTest::newRow("pause") << "SetPause"
                           << "250";
    QTest::newRow("url") << "GoToUrl"
                         << "http://www.example.com/";
}

void SettingsDialogsTest::typingAtOnceReplacesTheValue() {
    // The dialog opens with the field focused and its text selected: what is typed replaces
    // the shown value, and Enter keeps it.
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    CMessageRecorder messages;
    std::unique_ptr<CKelvaneDialog> pDlg = MakeDialog(dialog);
    auto* pNumber = dynamic_cast<CSetNumberImagesDlg*>(pDlg.get());
    auto* pPause = dynamic_cast<CSetPauseDlg*>(pDlg.get());
    auto* pURL = dynamic_cast<CGoToUrlDlg*>(pDlg.get());
    if (pNumber)
        pNumber->m_nImages = 12;
    if (pPause)
        pPause->m_nPause = 1000;
    if (pURL)
        pURL->m_strURL = "http://www.example.org/start.html";
    pDlg->show();
    QVERIFY(QTest::qWaitForWindowActive(pDlg.get()));
    QWidget* pFocus = QApplication::focusWidget();
    QVERIFY(pFocus);
    QTest::keyClicks(pFocus, typed);
    QTest::keyClick(pFocus, Qt::Key_Return);
    QVERIFY(messages.m_messages.isEmpty());
    QCOMPARE(pDlg->result(), int(QDialog::Accepted));
    QString strStored;
    if (pNumber)
        strStored = QString::number(pNumber->m_nImages);
    if (pPause)
        strStored = QString::number(pPause->m_nPause);
    if (pURL)
        strStored = QString::fromStdString(pURL->m_strURL);
    QCOMPARE(strStored, typed);
}

QTEST_MAIN(SettingsDialogsTest)
#include "SettingsDialogsTest.moc"
