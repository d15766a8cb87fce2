// Saving the collage: the PNG holds the frame's pixels, the links page maps each picture to its page.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

#include "CollageSaver.h"
#include "ImageThread.h"
#include "KelvaneMessageBox.h"
#include "KelvaneView.h"
#include "SaveCollageDlg.h"
#include "SharedGlobals.h"
#include "ThreadSanitizerBuild.h"
#include "WaitForWorkers.h"
#include "WhenModal.h"

namespace {

// The red and green steps, 7 and 13, share no factor with 256, so no two pixels of a picture up to
// 256 by 256 are alike. Pixel (1, 0) is 7, 0, 1 and pixel (0, 1) is 0, 13, 1.
std::unique_ptr<CCollageImage> MakePicture(int nWidth, int nHeight, std::string strPageURL,
                                           std::string strImageURL = "http://pics.example/p.gif") {
    auto pImage = std::make_unique<CCollageImage>();
    pImage->w = static_cast<std::uint32_t>(nWidth);
    pImage->h = static_cast<std::uint32_t>(nHeight);
    pImage->Create(pImage->w, pImage->h);
    // A gradient, so that a picture put in the wrong place shows.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            pImage->Bits()[std::size_t(y) * nWidth + x] = qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256);
    pImage->imageURL = std::move(strImageURL);
    pImage->pageURL = std::move(strPageURL);
    return pImage;
}

// Runs the tick by hand, so the picture has its position when this returns. A failed check ends
// the helper but not the test that called it.
void Deliver(CKelvaneView& view, std::unique_ptr<CCollageImage> pImage) {
    QVERIFY(g_pFinishedImage.Put(std::move(pImage)) == nullptr);
    view.OnTimer(CKelvaneView::kCollageTimerID);
}

// Holds the attributes as they stand in the page, still escaped, so that a comparison also covers
// the escaping.
struct SArea {
    QString strCoords;
    QString strHref;
    bool operator==(const SArea& other) const = default;
};

// Returns the regions in page order, which lets a test check the stacking as well. The pattern
// expects shape, coords and href in this order. A value ends at the first double quote, so a raw
// quote in an address would cut it short and show up as a difference.
QList<SArea> Areas(const QString& strPage) {
    QList<SArea> areas;
    static const QRegularExpression area(
        QStringLiteral("<area shape=\"rect\" coords=\"([^\"]*)\" href=\"([^\"]*)\""));
    for (auto it = area.globalMatch(strPage); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        areas.append({match.captured(1), match.captured(2)});
    }
    return areas;
}

// Works out the expected region: left, top, right, bottom, cut to the frame, with right and bottom
// one past the last pixel. In a frame 160 wide, a picture 50 wide at x -10 spans 0 to 40, and one
// at x 130 spans 130 to 160.
QString Coords(const CCollageImage& image, int nWidth, int nHeight) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(std::max(image.x, 0))
        .arg(std::max(image.y, 0))
        .arg(std::min<int>(image.x + static_cast<int>(image.w), nWidth))
        .arg(std::min<int>(image.y + static_cast<int>(image.h), nHeight));
}

// HOME (and the configuration folder under it) at a folder of the test's, while it lives.
class CHomeFolder {
public:
    // The old values are saved in the initialiser list, before the body overwrites them. The
    // environment belongs to the whole process, so the object must live until every dialog that
    // should see the new folder has been built.
    explicit CHomeFolder(const QString& strHome)
        : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QFile::encodeName(strHome));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(strHome + QStringLiteral("/.config")));
    }
    ~CHomeFolder() {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    // A copy would put the old values back at its own end, while the original was still meant to
    // be in force.
    CHomeFolder(const CHomeFolder&) = delete;
    CHomeFolder& operator=(const CHomeFolder&) = delete;

private:
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

// Types the path into the dialog's name field, as a user does, and accepts it. selectFile alone
// leaves the field as it is once the field has the focus, which the dialog takes when it is
// activated, sooner or later after it shows.
bool AcceptFile(QFileDialog& dialog, const QString& strPath) {
    // This is the object name inside Qt's own file dialog. A native dialog has no such child, and
    // the caller then gets false.
    auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (pName == nullptr)
        return false;
    pName->setText(strPath);
    // Makes sure that the dialog took the typed path before it is accepted. value(0) gives an
    // empty string when nothing is selected, so that case also ends in false.
    if (dialog.selectedFiles().value(0) != QFileInfo(strPath).absoluteFilePath())
        return false;
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
    // dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();
    return true;
}

// A file that cannot be opened reads as empty, so a missing links page shows up in a test as a
// page without regions.
QString ReadAll(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class SaveCollageWidgetTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and not emptied between them, so each test uses file names of its own;
    // otherwise a check that a file exists could be met by an earlier test.
    QTemporaryDir m_folder;

    // Gives a collage of four pictures in a fixed order, the later ones on top. The size is set
    // before the first delivery, because pictures are placed within the view as it is then. The
    // last has no page: it is painted like the others but must not be linked.
    std::unique_ptr<CKelvaneView> MakeCollage() {
        auto pView = std::make_unique<CKelvaneView>(std::string(), std::string());
        pView->OnCollageActive();
        pView->resize(160, 120);
        Deliver(*pView, MakePicture(50, 40, "http://a.example/one.html"));
        Deliver(*pView, MakePicture(70, 30, "https://b.example/two.html?x=1&y=2"));
        Deliver(*pView, MakePicture(90, 60, "http://c.example/three.html"));
        Deliver(*pView, MakePicture(20, 20, ""));
        return pView;
    }

private slots:
    void cleanup() {
        // Waiting comes first so that no worker can fill the slot after it has been emptied.
        QVERIFY(WaitForWorkers());
        g_pFinishedImage.Take();
    }

    void pngHoldsTheFramesPixels() {
        auto pView = MakeCollage();
        const QString strPath = m_folder.filePath(QStringLiteral("frame.png"));
        QString strError;
        QVERIFY2(pView->SaveCollage(strPath, false, strError), qPrintable(strError));
        // Both images are brought to one format, since a PNG may load in another format than the
        // grab has and QImage compares pixels only within a common one.
        const QImage saved = QImage(strPath).convertToFormat(QImage::Format_RGB32);
        const QImage shown = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), QSize(160, 120));
        QCOMPARE(saved, shown);
        // With links switched off, no page may appear beside the picture.
        QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("frame.html"))));
    }

    void linksPageMapsEachPictureToItsPage() {
        auto pView = MakeCollage();
        // The space in the name stays in both file names on disk but must become %20 in the page's
        // image address.
        const QString strPath = m_folder.filePath(QStringLiteral("my collage.png"));
        QString strError;
        QVERIFY2(pView->SaveCollage(strPath, true, strError), qPrintable(strError));
        const QString strPage = ReadAll(m_folder.filePath(QStringLiteral("my collage.html")));
        QVERIFY(strPage.contains(QStringLiteral("<img src=\"my%20collage.png\" width=\"160\" height=\"120\" "
                                                "usemap=\"#collage\"")));
        // GetImages runs from the bottom picture to the top one, the reverse of the page. In an
        // image map the first matching region wins, so the top picture has to be listed first for
        // a click to follow what is seen.
        const auto& images = pView->GetImages();
        QCOMPARE(images.size(), std::size_t{4});
        // Topmost first; the picture without a page has no region.
        const QList<SArea> expected = {
            {Coords(*images[2], 160, 120), QStringLiteral("http://c.example/three.html")},
            {Coords(*images[1], 160, 120), QStringLiteral("https://b.example/two.html?x=1&amp;y=2")},
            {Coords(*images[0], 160, 120), QStringLiteral("http://a.example/one.html")},
        };
        QCOMPARE(Areas(strPage), expected);
    }

    void hostileAddressesAreEscaped() {
        // Calls the page writer directly with a list made by hand, so positions can be chosen and
        // no view is needed.
        CCollageLayout::ImageArray images;
        // The page address ends in something that already looks like an entity. Its ampersand must
        // be escaped all the same, or the browser would read a different address.
        images.push_back(MakePicture(10, 10, "http://evil.example/\"><script>alert('x')</script>&amp",
                                     "http://evil.example/p.gif?a=<b>&c='d'"));
        images.push_back(MakePicture(10, 10, "javascript:alert(1)"));
        // Moves the picture to a free place inside the frame, so it is its address and not its
        // position that keeps it out of the page.
        images.back()->x = 20;
        images.push_back(MakePicture(10, 10, "http://off.example/"));
        // At x -40 and 10 wide it ends at -30, wholly left of the frame, and gets no region.
        images.back()->x = -40;
        const std::string strPage = CCollageSaver::ImageMapPage("a\"b<c>.png", 100, 100, images);
        const QString page = QString::fromStdString(strPage);
        QVERIFY(!page.contains(QStringLiteral("<script")));
        QVERIFY(!page.contains(QStringLiteral("javascript:")));
        QVERIFY(!page.contains(QStringLiteral("off.example")));
        // The file name goes through URL encoding as well: the quote becomes %22 and the angle
        // brackets %3C and %3E.
        QVERIFY(page.contains(QStringLiteral("<img src=\"a%22b%3Cc%3E.png\"")));
        // Quotes and angle brackets cannot stand raw in a URL; what can is escaped for HTML.
        QCOMPARE(Areas(page),
                 (QList<SArea>{{QStringLiteral("0,0,10,10"),
                                QStringLiteral("http://evil.example/%22%3E%3Cscript%3Ealert(&#39;x&#39;)%3C/"
                                               "script%3E&amp;amp")}}));
        // The picture's own address serves as the alternative text and is encoded in the same way
        // as the link.
        QVERIFY(
            page.contains(QStringLiteral("alt=\"http://evil.example/p.gif?a=%3Cb%3E&amp;c=&#39;d&#39;\"")));
        // The sample has each of the five special characters. An ampersand replaced after the
        // others would damage the entities just written, which this comparison would show.
        QCOMPARE(CCollageSaver::EscapeHTML("<a href=\"x\">&'"),
                 std::string("&lt;a href=&quot;x&quot;&gt;&amp;&#39;"));
    }

    void saveAsAsksForTheFileAndTheLinks() {
#ifdef KELVANE_TSAN
        // The file dialog lists its folder on Qt's own thread, which synchronises in code the
        // sanitizer does not see.
        QSKIP("Qt's file dialog thread is not instrumented for the thread sanitizer");
#endif
        auto pView = MakeCollage();
        const QString strPath = m_folder.filePath(QStringLiteral("asked.png"));
        // Registered before OnSaveCollageAs, which blocks while the dialog is open. The path is
        // captured by value, as the function runs later.
        WhenModal(pView.get(), [strPath](QWidget* pModal) {
            auto* pDialog = qobject_cast<CSaveCollageDlg*>(pModal);
            if (pDialog == nullptr)
                QFAIL("the modal is not the save dialog");
            auto* pBox = pDialog->findChild<QCheckBox*>(QStringLiteral("checkSaveLinks"));
            QVERIFY(pBox != nullptr);
            QCOMPARE(pBox->text(), QStringLiteral("Save links too"));
            // The box must start unticked in a dialog for a new view; ticking it is what produces
            // the links page checked below.
            QVERIFY(!pBox->isChecked());
            pBox->setChecked(true);
            QVERIFY(AcceptFile(*pDialog, strPath));
        });
        pView->OnSaveCollageAs();
        QVERIFY(QFile::exists(strPath));
        // Three regions for four pictures, as one of them has no page.
        QCOMPARE(Areas(ReadAll(m_folder.filePath(QStringLiteral("asked.html")))).size(), 3);
    }

    void dialogStartsInAFolderThatExists() {
#ifdef KELVANE_TSAN
        // The file dialog lists its folder on Qt's own thread, which synchronises in code the
        // sanitizer does not see.
        QSKIP("Qt's file dialog thread is not instrumented for the thread sanitizer");
#endif
        // The pictures folder when there is one, else the home folder, never the program's own.
        QTemporaryDir home;
        // Declared after the temporary folder and so destroyed before it: the environment is
        // restored while the folder still exists.
        const CHomeFolder homeFolder(home.path());
        // The dialog is built and asked for its folder but never shown. This must come before the
        // Pictures folder is made, because the choice is made at construction.
        const QString strWithout = CSaveCollageDlg().directory().absolutePath();
        // The temporary configuration folder names no other place for pictures, so Qt falls back
        // to Pictures under HOME.
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
        const QString strWith = CSaveCollageDlg().directory().absolutePath();
        QCOMPARE(strWithout, QDir(home.path()).absolutePath());
        QCOMPARE(strWith, QDir(home.filePath(QStringLiteral("Pictures"))).absolutePath());
    }

    void dialogComesBackAsLastAccepted() {
#ifdef KELVANE_TSAN
        // The file dialog lists its folder on Qt's own thread, which synchronises in code the
        // sanitizer does not see.
        QSKIP("Qt's file dialog thread is not instrumented for the thread sanitizer");
#endif
        auto pView = MakeCollage();
        const QString strPath = m_folder.filePath(QStringLiteral("again.png"));
        WhenModal(pView.get(), [strPath](QWidget* pModal) {
            auto* pDialog = qobject_cast<CSaveCollageDlg*>(pModal);
            if (pDialog == nullptr)
                QFAIL("the modal is not the save dialog");
            // Both settings are changed from their defaults, so a second dialog that merely
            // started afresh would be noticed.
            pDialog->SetSaveLinks(true);
            QVERIFY(AcceptFile(*pDialog, strPath));
        });
        pView->OnSaveCollageAs();
        QVERIFY(QFile::exists(strPath));

        QString strFolder;
        bool bLinks = false;
        // The second dialog is only read and then rejected, so nothing is saved twice. Its values
        // are copied out because they are compared after it has closed.
        WhenModal(pView.get(), [&strFolder, &bLinks](QWidget* pModal) {
            auto* pDialog = qobject_cast<CSaveCollageDlg*>(pModal);
            QVERIFY(pDialog != nullptr);
            strFolder = pDialog->directory().absolutePath();
            bLinks = pDialog->GetSaveLinks();
            static_cast<QDialog*>(pDialog)->reject();
        });
        pView->OnSaveCollageAs();
        QCOMPARE(strFolder, QDir(m_folder.path()).absolutePath());
        QVERIFY(bLinks);
    }

    void failedSaveTellsTheUser() {
#ifdef KELVANE_TSAN
        // The file dialog lists its folder on Qt's own thread, which synchronises in code the
        // sanitizer does not see.
        QSKIP("Qt's file dialog thread is not instrumented for the thread sanitizer");
#endif
        auto pView = MakeCollage();
        QStringList shown;
        // Answers the message box at once, which would otherwise wait for a user, and keeps its
        // text.
        CKelvaneMessageBox::SetObserver([&shown](QMessageBox& box) {
            shown.append(box.text());
            box.accept();
        });
        // The dialog starts at home; a typed path reaches the message as typed.
        const CHomeFolder homeFolder(m_folder.path());
        // The folders in between do not exist and saving does not create them, so writing the file
        // fails.
        const QString strPath = m_folder.filePath(QStringLiteral("no/such/folder/x.png"));
        WhenModal(pView.get(), [strPath](QWidget* pModal) {
            auto* pDialog = qobject_cast<CSaveCollageDlg*>(pModal);
            if (pDialog == nullptr)
                QFAIL("the modal is not the save dialog");
            QVERIFY(AcceptFile(*pDialog, strPath));
        });
        pView->OnSaveCollageAs();
        // The observer refers to a local list, so it is removed before that list goes out of
        // scope.
        CKelvaneMessageBox::SetObserver({});
        // Comparing the whole list also proves that the message came exactly once.
        QCOMPARE(shown, QStringList{QStringLiteral("Could not save the collage to %1.").arg(strPath)});
    }

    void linksPageNeverReplacesThePicture() {
        auto pView = MakeCollage();
        // The links page takes the picture's name with the ending html, so this name would make
        // both files one. The save is refused with a reason, and neither is written.
        const QString strPath = m_folder.filePath(QStringLiteral("same.html"));
        QString strError;
        QVERIFY(!pView->SaveCollage(strPath, true, strError));
        QVERIFY(!strError.isEmpty());
        QVERIFY(!QFile::exists(strPath));
    }
};

QTEST_MAIN(SaveCollageWidgetTest)
#include "SaveCollageWidgetTest.moc"
