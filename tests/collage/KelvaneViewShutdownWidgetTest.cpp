#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "DownloadFile.h"
#include "KelvaneView.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "WorkerThread.h"

namespace {

constexpr const char* kChildVariable = "KELVANE_VIEW_ABANDON_CHILD";

bool WaitForWorkers() {
    QDeadlineTimer deadline(10000);
    while (g_pCrawlThread.load() != nullptr || g_pImageThread.load() != nullptr) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(1);
    }
    return true;
}

// The child: a view whose crawl thread never ends, closed. The view must end the process at its
// bound rather than destroy what the worker holds.
int RunAbandoningChild(int argc, char** argv) {
    QApplication app(argc, argv);
    auto pView = std::make_unique<CKelvaneView>(std::string{}, std::string{});
    if (!WaitForWorkers()) {
        return 2;
    }
    CWorkerThread::Begin(
        [](void*) -> unsigned {
            std::this_thread::sleep_for(std::chrono::hours(1));
            return 0;
        },
        nullptr, g_pCrawlThread);
    if (!CDownloadFile::ForProcess()) {
        return 4;
    }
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
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        QVERIFY(g_pImageThread.load() != nullptr);

        const auto start = std::chrono::steady_clock::now();
        pView->OnDestroy();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        QCOMPARE(g_pImageThread.load(), nullptr);
        QCOMPARE(g_pFinishedImage.load(), nullptr);
        QVERIFY(elapsed < std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds));
        pView.reset();
        QCOMPARE(g_pSharedDC.load(), nullptr);
    }

    void closingWithNoWorkerAliveIsImmediate() {
        auto pView = std::make_unique<CKelvaneView>(std::string{}, std::string{});
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QVERIFY(WaitForWorkers());
        const auto start = std::chrono::steady_clock::now();
        pView.reset();
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
    }

    void workerAliveAtBoundEndsProcessBeforeDestruction() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, "1");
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
        QVERIFY(elapsed >= std::chrono::seconds(CKelvaneView::kShutdownWaitSeconds - 1));
        // Ending early still takes the download file away.
        QVERIFY(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        return RunAbandoningChild(argc, argv);
    }
    QApplication app(argc, argv);
    KelvaneViewShutdownWidgetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KelvaneViewShutdownWidgetTest.moc"
