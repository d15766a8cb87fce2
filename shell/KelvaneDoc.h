#pragma once

#include <string>

class QDataStream;

// The program's document. It holds no data: opening a file only checks that it can be read
// and remembers its path; it is never modified, so it never asks to be saved.
class CKelvaneDoc {
public:
    CKelvaneDoc() = default;
    virtual ~CKelvaneDoc() = default;
    CKelvaneDoc(const CKelvaneDoc&) = delete;
    CKelvaneDoc& operator=(const CKelvaneDoc&) = delete;

    bool OnNewDocument();
    // False when the file cannot be opened for reading (missing, unreadable, a directory).
    bool OnOpenDocument(const std::string& strPathName);
    // The document has nothing to store and reads nothing.
    virtual void Serialize(QDataStream& ar);

    const std::string& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return false; }

private:
    std::string m_strPathName;
};
