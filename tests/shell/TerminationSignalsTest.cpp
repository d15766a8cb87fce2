#include "TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void SignalArrivesFromTheEventLoopAndOldActionReturns_data();
    void SignalArrivesFromTheEventLoopAndOldActionReturns();
};

void TerminationSignalsTest::SignalArrivesFromTheEventLoopAndOldActionReturns_data() {
    QTest::addColumn<int>("nSignal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TerminationSignalsTest::SignalArrivesFromTheEventLoopAndOldActionReturns() {
    QFETCH(int, nSignal);
    // A harmless former action, so that the signal cannot end this test if it comes back too soon.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    QCOMPARE(::sigaction(nSignal, &ignore, &saved), 0);
    {
        CTerminationSignals handlers;
        QVERIFY(handlers.IsInstalled());
        QSignalSpy spy(&handlers, &CTerminationSignals::Received);
        QCOMPARE(::raise(nSignal), 0);
        // Nothing reaches Qt from inside the handler: only the event loop delivers it.
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), nSignal);
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(nSignal, &saved, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
}

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"
