#pragma once

#include <stdexcept>
#include <string>

// What kind of failure stopped a transfer, for a user who needs to know why nothing arrives.
enum class ETransferFailure {
    OTHER,
    RESOLVE,   // the host name did not resolve
    REFUSED,   // the server's port refused the connection
    CONNECT,   // no connection for another reason (no route, unreachable)
    TIMEOUT,   // the server did not answer in time
    CANCELLED, // the running flag went false: the user switched off, not a failure
};

// A network transfer that could not be started or broke off: thrown by the HTTP layer and
// the readers built on it, caught where a page or a picture is opened.
class CTransferError : public std::runtime_error {
public:
    explicit CTransferError(const std::string& strWhat, ETransferFailure nKind = ETransferFailure::OTHER)
        : std::runtime_error(strWhat), m_nKind(nKind) {}

    ETransferFailure GetKind() const { return m_nKind; }

private:
    ETransferFailure m_nKind;
};
