#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

// The private file each picture download is written into before it is decoded. The file is
// made in the user's temporary directory with a name no other file had (so no planted link is
// ever followed and no other instance of the program shares it), readable and writable by its
// owner only. Every download of the process reuses it; it is removed when its object goes,
// which for the process's file is when the program ends. One download at a time uses it.
class CDownloadFile {
public:
    // Makes a new file in strDirectory; IsOpen() tells whether that worked.
    explicit CDownloadFile(const std::string& strDirectory);
    ~CDownloadFile();
    CDownloadFile(const CDownloadFile&) = delete;
    CDownloadFile& operator=(const CDownloadFile&) = delete;

    // The file of this process, made on first use in TemporaryDirectory(); a failed attempt is
    // tried again at the next call. nullptr when no file can be made.
    static CDownloadFile* ForProcess();

    // Removes the process's file from its directory at once, for a program that ends without
    // running its destructors; a download still writing keeps its open file.
    static void RemoveProcessFileName();

    // $TMPDIR when set and not empty, else /tmp.
    static std::string TemporaryDirectory();

    bool IsOpen() const { return m_fd >= 0; }
    // The file's name, for readers that open it by name.
    const std::string& GetPath() const { return m_strPath; }
    // The file's open descriptor, for readers of a finished download that spare opening it again;
    // it stays the file's own. Reads must give their offset, since writes never move it.
    int GetDescriptor() const { return m_fd; }

    // Begins the next download at the start of the file. The bytes of the last one are written
    // over rather than cut away first, which spares the file system freeing and taking back its
    // blocks; Finish cuts off what the new download leaves of them.
    bool Restart();
    // Appends the bytes; false when they could not all be written (a full disk, say).
    bool Write(const void* pData, std::size_t nCount);
    // Ends the download, whole or broken off: from here the file holds exactly the bytes written
    // since the last Restart. False when the file could not be cut to them.
    bool Finish();
    // Bytes written since the last Restart.
    std::uint64_t GetSize() const { return m_nSize; }

private:
    int m_fd = -1;
    std::string m_strPath;
    pid_t m_nOwnerPid = 0;
    std::uint64_t m_nSize = 0;
    // The length of the file, which a longer earlier download may leave above m_nSize.
    std::uint64_t m_nFileSize = 0;
};
