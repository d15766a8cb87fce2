#pragma once

#include <stdexcept>
#include <string>

// A network transfer that could not be started or broke off: thrown by the HTTP layer and
// the readers built on it, caught where a page or a picture is opened.
class CTransferError : public std::runtime_error {
public:
    explicit CTransferError(const std::string& strWhat) : std::runtime_error(strWhat) {}
};
