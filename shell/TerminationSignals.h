#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into Received on the user-interface thread. The handler only
// writes the signal's number into a pipe; the pipe's notifier emits Received from the event loop,
// so no Qt code ever runs inside the handler. One instance a process, made after the application
// object; the signals' former actions come back when it goes.
class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

    CTerminationSignals();
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // False when the pipe could not be made; the signals then keep their former actions.
    bool IsInstalled() const { return m_pNotifier != nullptr; }

signals:
    void Received(int nSignal);

private:
    void OnReadable();

    int m_fdRead = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::array<struct sigaction, kSignals.size()> m_oldActions{};
};
