#include "KelvaneApp.h"

#include "AboutDlg.h"
#include "BuildSettings.h"
#include "CommandLineInfo.h"
#include "KelvaneDoc.h"
#include "KelvaneMessageBox.h"
#include "MainFrame.h"
#include "QtText.h"
#include "Random.h"
#include "RecentFileList.h"
#include "Resource.h"
#include "StringTable.h"
#include "TerminationSignals.h"
#include "ToolkitOptions.h"
#include "Trace.h"

#include <QApplication>
#include <QIcon>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

using namespace Resource;

namespace {

QIcon ProgramIcon() {
    QIcon icon;
    for (int nSize : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/kelvane-%1.png").arg(nSize), QSize(nSize, nSize));
    icon.addFile(QStringLiteral(":/icons/kelvane.png"), QSize(256, 256));
    return icon;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

// Help and version need no display, so they are answered before the application starts.
bool AnswerWithoutWindow(const CCommandLineInfo& cmdInfo, const std::string& strProgram) {
    if (cmdInfo.m_action == CCommandLineInfo::Action::ShowHelp)
        std::cout << CCommandLineInfo::HelpText(strProgram) << std::flush;
    else if (cmdInfo.m_action == CCommandLineInfo::Action::ShowVersion)
        std::cout << CCommandLineInfo::VersionText() << std::flush;
    else
        return false;
    return true;
}

// Classic runs draw the generator's known sequence; modern ones wander differently on every start
// unless a seed asks for a repeat. Done before any worker starts, so that each one starts from it.
void SeedRandomForRun(const CCommandLineInfo& cmdInfo) {
    if (cmdInfo.m_nRandomSeed)
        SeedRandom(*cmdInfo.m_nRandomSeed);
    else if (cmdInfo.m_bModernWeb)
        SeedRandom(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

int ReportUsageError(const CCommandLineInfo& cmdInfo, const std::string& strProgram) {
    std::cerr << strProgram << ": " << cmdInfo.m_strError << "\nTry '" << strProgram
              << " --help' for more information.\n";
    return 2;
}

} // namespace

CKelvaneApp::CKelvaneApp() {
    // The application takes its name from the string table.
    QCoreApplication::setApplicationName(ToQString(LoadResourceString(AFX_IDS_APP_TITLE)));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kRegistryKey));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvane"));
    QApplication::setWindowIcon(ProgramIcon());
}

CKelvaneApp::~CKelvaneApp() {
    // The frame, and with it the view and its workers, go first.
    m_pMainFrame.reset();
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

bool CKelvaneApp::InitInstance(const CCommandLineInfo& cmdInfo) {
    // The standard profile: the recent-file list of four entries.
    m_pRecentFileList = std::make_unique<CRecentFileList>(
        kRegistryKey, std::string(LoadResourceString(AFX_IDS_APP_TITLE)), RECENT_FILE_COUNT, kOldRegistryKey);
    m_pRecentFileList->ReadList();

    // The desktop learns of the document type and its icon from the installed desktop entry
    // and shared-mime-info type, so nothing is registered at start.
    m_pDocument = std::make_unique<CKelvaneDoc>();
    if (cmdInfo.m_strFileName.empty()) {
        if (!m_pDocument->OnNewDocument())
            return false;
    } else if (!OpenDocumentFile(cmdInfo.m_strFileName)) {
        return false;
    }

    const SCrawlModeSettings crawlMode{cmdInfo.m_bModernWeb, cmdInfo.m_hostInterval};
    m_pMainFrame =
        std::make_unique<CMainFrame>(cmdInfo.m_strStartPage, cmdInfo.m_strSeedImageURL, nullptr, crawlMode);
    connect(m_pMainFrame.get(), &CMainFrame::AboutRequested, this, &CKelvaneApp::OnAppAbout);
    connect(m_pMainFrame.get(), &CMainFrame::RecentFileChosen, this, &CKelvaneApp::OnOpenRecentFile);
    connect(m_pMainFrame.get(), &CMainFrame::FilesDropped, this, &CKelvaneApp::OnDropFiles);
    RecentFilesChanged();

    if (!ShowMainFrame(cmdInfo))
        return false;
    m_pMainFrame->update();
    return true;
}

bool CKelvaneApp::ShowMainFrame(const CCommandLineInfo& cmdInfo) {
    std::uint32_t nWindowId = cmdInfo.m_nWindowId;
    if (nWindowId == 0) {
        // A screensaver names its window for the module in the environment.
        const QByteArray saverWindow = qgetenv("XSCREENSAVER_WINDOW");
        if (!saverWindow.isEmpty()) {
            const auto nSaverWindow = CCommandLineInfo::ParseWindowId(saverWindow.toStdString());
            if (!nSaverWindow) {
                std::cerr << "kelvane: XSCREENSAVER_WINDOW='" << saverWindow.toStdString()
                          << "' is not an X11 window id\n";
                return false;
            }
            nWindowId = *nSaverWindow;
        }
    }
    if (nWindowId != 0) {
        std::string strError;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            strError = "drawing into another window needs an X11 display";
        else
            m_pMainFrame->FillWindow(nWindowId, strError);
        if (!strError.empty()) {
            std::cerr << "kelvane: " << strError << "\n";
            return false;
        }
    } else if (cmdInfo.m_bRoot) {
        m_pMainFrame->CoverScreen();
    } else {
        if (cmdInfo.m_bFullScreen)
            m_pMainFrame->SetFullScreen(true);
        else
            m_pMainFrame->show();
        m_pMainFrame->setAcceptDrops(true);
    }
    return true;
}

bool CKelvaneApp::OpenDocumentFile(const std::string& strPathName) {
    const std::string strFullPath = CRecentFileList::FullPath(strPathName);
    if (!m_pDocument->OnOpenDocument(strFullPath)) {
        CKelvaneMessageBox::Show(
            m_pMainFrame.get(),
            QStringLiteral("Failed to open document.\n%1").arg(FileNameToQString(strFullPath)));
        return false;
    }
    m_pRecentFileList->Add(strFullPath);
    RecentFilesChanged();
    return true;
}

void CKelvaneApp::OnOpenRecentFile(int nIndex) {
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize())
        return;
    const std::string strPathName = (*m_pRecentFileList)[nIndex];
    // An entry that no longer opens leaves the list.
    if (!OpenDocumentFile(strPathName)) {
        m_pRecentFileList->Remove(nIndex);
        RecentFilesChanged();
    }
}

void CKelvaneApp::OnDropFiles(const QStringList& arrPaths) {
    for (const QString& strPath : arrPaths)
        OpenDocumentFile(FileNameToStdString(strPath));
}

void CKelvaneApp::RecentFilesChanged() {
    m_pRecentFileList->WriteList();
    if (m_pMainFrame)
        m_pMainFrame->SetRecentFiles(*m_pRecentFileList);
}

void CKelvaneApp::OnAppAbout() {
    CAboutDlg aboutDlg(m_pMainFrame.get());
    aboutDlg.exec();
}

void CKelvaneApp::OnTerminationSignal() {
    // Every event loop returns first, a modal dialog's included, so that nothing on the stack
    // still uses the view; the frame then goes with this object, through the view's bounded
    // shutdown, as after closing the window.
    QCoreApplication::exit(0);
}

int CKelvaneApp::Run(int argc, char** argv) {
    const std::string strProgram = "kelvane";
    // The whole line is checked before the application starts, since that needs a display;
    // the toolkit's own options are left for it.
    CCommandLineInfo preview;
    preview.ParseCommandLine(CToolkitOptions::Remove(Arguments(argc, argv)));
    if (AnswerWithoutWindow(preview, strProgram))
        return 0;
    if (preview.m_action == CCommandLineInfo::Action::Error)
        return ReportUsageError(preview, strProgram);

    // The application takes its own options (-platform, -display and the like) off the line.
    QApplication application(argc, argv);
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(Arguments(argc, argv));
    if (AnswerWithoutWindow(cmdInfo, strProgram))
        return 0;
    if (cmdInfo.m_action == CCommandLineInfo::Action::Error)
        return ReportUsageError(cmdInfo, strProgram);
    if (cmdInfo.m_bVerbose)
        SetTraceEnabled(true);
    SeedRandomForRun(cmdInfo);

    // Made before the application object, so that a signal during its shutdown wait changes nothing.
    CTerminationSignals terminationSignals;
    CKelvaneApp app;
    QObject::connect(&terminationSignals, &CTerminationSignals::Received, &app,
                     &CKelvaneApp::OnTerminationSignal);
    if (!app.InitInstance(cmdInfo))
        return 1;
    return application.exec();
}
