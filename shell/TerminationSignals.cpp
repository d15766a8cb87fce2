#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end, for the handler; -1 while no instance is installed.
std::atomic<int> s_fdWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

void OnSignal(int nSignal) {
    const int nSavedErrno = errno;
    const int fd = s_fdWrite.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(nSignal);
        // A full pipe already holds a signal that has not been handled yet, so a lost byte
        // loses nothing.
        [[maybe_unused]] const ssize_t nWritten = ::write(fd, &byte, 1);
    }
    errno = nSavedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_fdRead = fds[0];
    s_fdWrite.store(fds[1]);
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fdRead, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);

    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so nothing else in the program sees EINTR for these.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &m_oldActions[i]);
}

CTerminationSignals::~CTerminationSignals() {
    if (!IsInstalled())
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &m_oldActions[i], nullptr);
    m_pNotifier.reset();
    ::close(s_fdWrite.exchange(-1));
    ::close(m_fdRead);
}

void CTerminationSignals::OnReadable() {
    unsigned char bytes[16];
    ssize_t nRead = 0;
    while ((nRead = ::read(m_fdRead, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < nRead; ++i)
            emit Received(bytes[i]);
    }
}
