/*
 * Checks that closing a CKelvaneView stops or waits for its worker threads, and that a worker
 * outliving the bound ends the process instead. The program has two roles: main runs the tests,
 * or, when kChildVariable is set, closes a view over a stuck worker. The last test starts that
 * second role as a child process and judges it by exit code, output and elapsed time. Worker
 * handles are process-wide globals, so WaitForWorkers comes before a test or the child starts a
 * worker of its own.
 */
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "CrawlThread.h"
#include "DownloadFile.h"
#include "ImageThread.h"
#include "KelvaneView.h"
#include "TestHttpServer.h"
#include "WaitForWorkers.h"
#include "WorkerThread.h"

namespace {

constexpr const char* kChildVariable = "KELVANE_VIEW_ABANDON_CHILD";
// The child's shutdown bound, short so that the test need not wait the real one.
constexpr std::chrono::milliseconds kChildShutdownWait{500};

// A worker's thread-local clean-up that takes a while, as closing its libcurl handles can.
std::atomic<bool> g_bCleanedUp{false};

struct SSlowCleanUp {
    SSlowCleanUp() = default;
    SSlowCleanUp(const SSlowCleanUp&) = delete;
    SSlowCleanUp& operator=(const SSlowCleanUp&) = delete;
    ~SSlowCleanUp() {
        // The flag is set only after the sleep, so a close that does not wait for the thread's end
        // finds it still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_bCleanedUp.store(true);
    }
};

// The handle is cleared before the return, but t_cleanUp is destroyed only as the thread exits.
// For about 300 ms the handle is therefore null while the thread still lives.
unsigned LoadWithSlowCleanUp(void* /*pParam*/) {
    [[maybe_unused]] thread_local SSlowCleanUp t_cleanUp;
    g_pImageThread.store(nullptr, std::memory_order_release);
    return 0;
}

// The child: a view whose crawl thread never ends, closed. The view must end the process at its
// bound rather than destroy what the worker holds.
int RunAbandoningChild(int argc, char** argv) {
    QApplication app(argc, argv);
    auto pView = std::make_unique<CKelvaneView>(std::string{}, std::string{});
    pView->SetShutdownWait(kChildShutdownWait);
    // Failures return 2, 3 or 4, so an exit code of 0 can only come from the view ending the
    // process.
    if (!WaitForWorkers()) {
        return 2;
    }
    CWorkerThread::Begin(
        [](void*) -> unsigned {
            // Outlasts both the 500 ms bound and the parent's 60 s limit.
            std::this_thread::sleep_for(std::chrono::hours(1));
            return 0;
        },
        nullptr, g_pCrawlThread);
    // Without a download file, the parent's check for an empty directory would prove nothing.
    if (!CDownloadFile::ForProcess()) {
        return 4;
    }
    // A piped standard output is normally fully buffered, so the parent sees this only if it is
    // flushed before the process ends.
    std::printf("closing\n");
    pView.reset();
    std::printf("returned\n");
    return 3;
}

} // namespace

class KelvaneViewShutdownWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void closingWhileServerHoldsPictureRequestEndsWithinBound() {
        CTestHttpServer server;
        server.SetRoute("/held.gif", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
        auto pView = std::make_unique<CKelvaneView>(std::string{}, server.GetURL("/held.gif"));
        pView->resize(100, 100);
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QVERIFY(WaitForWorkers());
        // The first paint is done: this tick starts the load of the seed picture.
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        // The request has reached the server and gets no answer, so the close below meets a load
        // in progress.
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        QVERIFY(g_pImageThread.load() != nullptr);

        const auto start = std::chrono::steady_clock::now();
        pView->OnDestroy();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        QCOMPARE(g_pImageThread.load(), nullptr);
        QVERIFY(g_pFinishedImage.IsEmpty());
        QVERIFY(elapsed < std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds));
        pView.reset();
        QCOMPARE(g_pSharedDC.load(), nullptr);
    }

    void closingWithNoWorkerAliveIsImmediate() {
        auto pView = std::make_unique<CKelvaneView>(std::string{}, std::string{});
        QCOMPARE(pView->GetShutdownWait(), std::chrono::milliseconds(15000));
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QVERIFY(WaitForWorkers());
        const auto start = std::chrono::steady_clock::now();
        pView.reset();
        // Well under the 15 s default, so a close that sat out its whole wait would fail.
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
    }

    // The view goes only once its workers' threads are done, not as soon as they clear their handles.
    void closingWaitsForWorkersToFinishTheirCleanUp() {
        auto pView = std::make_unique<CKelvaneView>(std::string{}, std::string{});
        QVERIFY(WaitForWorkers());
        g_bCleanedUp.store(false);
        QVERIFY(CWorkerThread::Begin(&LoadWithSlowCleanUp, nullptr, g_pImageThread) != nullptr);
        pView->OnDestroy();
        QVERIFY(g_bCleanedUp.load());
        QCOMPARE(CWorkerThread::LiveCount(), 0);
        QCOMPARE(g_pImageThread.load(), nullptr);
    }

    void workerAliveAtBoundEndsProcessBeforeDestruction() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, "1");
        // A private temporary directory, so that any file left there is the child's.
        environment.insert("TMPDIR", tmp.path());
        child.setProcessEnvironment(environment);
        const auto start = std::chrono::steady_clock::now();
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(output.contains("closing"));
        QVERIFY(!output.contains("returned"));
        // The clock started before the child did, so a shorter time would mean that the worker was
        // not given its full 500 ms.
        QVERIFY(elapsed >= kChildShutdownWait);
        QVERIFY(elapsed < std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds));
        // Ending early still takes the download file away.
        QVERIFY(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

int main(int argc, char** argv) {
    // Tested before anything else: a child that ran the tests would start a child of its own, and
    // each role makes the one QApplication a process may have.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        return RunAbandoningChild(argc, argv);
    }
    QApplication app(argc, argv);
    KelvaneViewShutdownWidgetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KelvaneViewShutdownWidgetTest.moc"
