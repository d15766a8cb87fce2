/*
 * Keeps a temporary file that successive downloads can reuse, and removes it at the end. Each
 * download goes through Restart, any number of Write calls, then Finish, which cuts off what a
 * longer earlier one left behind. m_nSize counts the current download's bytes, m_nFileSize the
 * length of the file on disk. The maker's process id is kept so that a forked child does not
 * remove its parent's file.
 */
#include "DownloadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

CDownloadFile::CDownloadFile(const std::string& strDirectory) : m_nOwnerPid(::getpid()) {
    std::string strTemplate = strDirectory.empty() ? std::string(".") : strDirectory;
    if (strTemplate.back() != '/')
        strTemplate += '/';
    strTemplate += "kelvane-image-XXXXXX";
    std::vector<char> name(strTemplate.begin(), strTemplate.end());
    // mkostemp needs a terminated, writable text: it replaces the six X in place with the name it
    // found.
    name.push_back('\0');
    // mkostemp creates with O_EXCL and mode 0600: an existing name, a link included, is never
    // opened, and other users cannot read what we download.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    m_fd = fd;
    m_strPath = name.data();
    ::fchmod(m_fd, S_IRUSR | S_IWUSR);
}

CDownloadFile::~CDownloadFile() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // A forked child inherits the object but not the file: only its maker removes it.
    if (m_nOwnerPid == ::getpid())
        ::unlink(m_strPath.c_str());
}

namespace {
// Guards the pointer below, not the file's content: ForProcess releases it before its caller uses
// the file.
std::mutex s_processFileMutex;
std::unique_ptr<CDownloadFile> s_pProcessFile;
} // namespace

void CDownloadFile::RemoveProcessFileName() {
    std::lock_guard lock(s_processFileMutex);
    if (s_pProcessFile && s_pProcessFile->IsOpen() && s_pProcessFile->m_nOwnerPid == ::getpid())
        ::unlink(s_pProcessFile->m_strPath.c_str());
}

CDownloadFile* CDownloadFile::ForProcess() {
    std::lock_guard lock(s_processFileMutex);
    // After a fork the child holds a copy of its parent's object. Dropping it closes the child's
    // descriptor but leaves the parent's file, and the child gets its own below.
    if (s_pProcessFile && s_pProcessFile->m_nOwnerPid != ::getpid())
        s_pProcessFile.reset();
    // A file that failed to open is tried anew on the next call.
    if (!s_pProcessFile || !s_pProcessFile->IsOpen())
        s_pProcessFile = std::make_unique<CDownloadFile>(TemporaryDirectory());
    return s_pProcessFile->IsOpen() ? s_pProcessFile.get() : nullptr;
}

std::string CDownloadFile::TemporaryDirectory() {
    const char* szDir = std::getenv("TMPDIR");
    if (szDir != nullptr && *szDir != '\0')
        return szDir;
    return "/tmp";
}

bool CDownloadFile::Restart() {
    // The old bytes stay on disk until they are overwritten or Finish cuts them off.
    m_nSize = 0;
    return m_fd >= 0;
}

bool CDownloadFile::Write(const void* pData, std::size_t nCount) {
    if (m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(pData);
    while (nCount > 0) {
        // The offset comes from m_nSize, so the descriptor's own position plays no part and
        // Restart needs no seek. A call may write less than asked; the loop goes on with the rest.
        const ssize_t nWritten = ::pwrite(m_fd, p, nCount, static_cast<off_t>(m_nSize));
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += nWritten;
        nCount -= static_cast<std::size_t>(nWritten);
        m_nSize += static_cast<std::uint64_t>(nWritten);
        // After 100 bytes, a Restart and 60 more, m_nSize is 60 and this stays 100, so Finish cuts
        // the file to 60.
        m_nFileSize = std::max(m_nFileSize, m_nSize);
    }
    return true;
}

bool CDownloadFile::Finish() {
    if (m_fd < 0)
        return false;
    if (m_nFileSize == m_nSize)
        return true;
    // On failure m_nFileSize keeps the old length, so another Finish tries the cut again.
    if (::ftruncate(m_fd, static_cast<off_t>(m_nSize)) != 0)
        return false;
    m_nFileSize = m_nSize;
    return true;
}
