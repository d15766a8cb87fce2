/*
 * Supplies a buffered line reader with the bytes of a local file through plain POSIX reads.
 */
#include "FileReader.h"

#include "TransferError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CFileReader::CFileReader() = default;

CFileReader::~CFileReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFileReader::Open(const std::string& strPath) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

std::size_t CFileReader::Fill(char* pDest, std::size_t nCapacity) {
    if (m_fd < 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, pDest, nCapacity);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A signal that interrupts the read only repeats it; a count of 0 is returned above as the
        // end of the file.
        if (errno != EINTR)
            throw CTransferError(std::string("read failed: ") + std::strerror(errno));
    }
}
