/*
 * Holds the recent paths in memory between ReadList and WriteList, which exchange them with
 * numbered QSettings entries. Add and Remove touch only the memory copy, so a change reaches the
 * profile when WriteList runs. ReadList also notes whether the names came from the old profile,
 * and WriteList clears that profile on the strength of the note. Display names are built from the
 * stored paths, which stay whole.
 */
#include "RecentFileList.h"

#include "QtText.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Entry numbers start at 1 while list indexes start at 0: index 0 is stored as "File1".
QString EntryName(int nNumber) {
    return QString::fromLatin1(CRecentFileList::kEntryFormat).arg(nNumber);
}

} // namespace

CRecentFileList::CRecentFileList(std::string strOrganization, std::string strApplication, int nMaxSize,
                                 std::string strOldOrganization)
    : m_strOrganization(std::move(strOrganization)), m_strApplication(std::move(strApplication)),
      m_strOldOrganization(std::move(strOldOrganization)), m_nMaxSize(std::max(1, nMaxSize)) {}

void CRecentFileList::ReadList() {
    m_bFromOldProfile = false;
    ReadProfile(m_strOrganization);
    // The two names must differ, because WriteList clears the old profile after writing and would
    // otherwise erase the list it had just stored.
    if (m_arrNames.empty() && !m_strOldOrganization.empty() && m_strOldOrganization != m_strOrganization) {
        ReadProfile(m_strOldOrganization);
        m_bFromOldProfile = !m_arrNames.empty();
        if (!m_bFromOldProfile)
            ReadProfile(m_strOrganization); // nothing to move: the new profile's page count stands
    }
}

// Replaces both the names and the page count, so nothing from an earlier read is mixed in.
void CRecentFileList::ReadProfile(const std::string& strOrganization) {
    QSettings profile(ToQString(strOrganization), ToQString(m_strApplication));
    m_arrNames.clear();
    profile.beginGroup(QString::fromLatin1(kSection));
    for (int i = 1; i <= m_nMaxSize; ++i) {
        const QString name = profile.value(EntryName(i)).toString();
        // Gaps close up: with only File1 and File3 set, they become indexes 0 and 1.
        if (!name.isEmpty())
            m_arrNames.push_back(FileNameToStdString(name));
    }
    profile.endGroup();
    profile.beginGroup(QString::fromLatin1(kPreviewSection));
    m_nPreviewPages = profile.value(QString::fromLatin1(kPreviewEntry), 0).toInt();
    profile.endGroup();
}

void CRecentFileList::WriteList() const {
    QSettings profile(ToQString(m_strOrganization), ToQString(m_strApplication));
    profile.beginGroup(QString::fromLatin1(kSection));
    for (int i = 1; i <= m_nMaxSize; ++i) {
        if (i <= GetSize())
            profile.setValue(EntryName(i), FileNameToQString((*this)[i - 1]));
        else
            profile.remove(EntryName(i));
    }
    profile.endGroup();
    // A page count of 0 is the default and is not stored.
    if (m_nPreviewPages != 0) {
        profile.beginGroup(QString::fromLatin1(kPreviewSection));
        profile.setValue(QString::fromLatin1(kPreviewEntry), m_nPreviewPages);
        profile.endGroup();
    }
    profile.sync();

    // Comes after the sync above, so the old copy is removed only once the new one has been handed
    // to storage.
    if (m_bFromOldProfile) {
        QSettings oldProfile(ToQString(m_strOldOrganization), ToQString(m_strApplication));
        oldProfile.remove(QString::fromLatin1(kSection));
        oldProfile.remove(QString::fromLatin1(kPreviewSection));
        oldProfile.sync();
    }
}

std::string CRecentFileList::FullPath(const std::string& strPath) {
    const QString path = FileNameToQString(strPath);
    // Works on the text of the path, so the file need not exist and symbolic links are not
    // followed. With "/home/u" as current directory, "a/../b" becomes "/home/u/b".
    return FileNameToStdString(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void CRecentFileList::Add(const std::string& strPath) {
    const std::string strFull = FullPath(strPath);
    auto it = std::find(m_arrNames.begin(), m_arrNames.end(), strFull);
    // Erasing first keeps the path unique and means that adding it again to a full list pushes no
    // other entry out.
    if (it != m_arrNames.end())
        m_arrNames.erase(it);
    m_arrNames.insert(m_arrNames.begin(), strFull);
    if (GetSize() > m_nMaxSize)
        m_arrNames.resize(static_cast<std::size_t>(m_nMaxSize));
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < GetSize())
        m_arrNames.erase(m_arrNames.begin() + nIndex);
}

std::string CRecentFileList::AbbreviateName(const std::string& strPath, std::size_t nMaxLength) {
    if (strPath.size() <= nMaxLength)
        return strPath;
    // With no slash, rfind gives npos, and adding 1 wraps it to 0.
    const std::size_t nNameStart = strPath.rfind('/') + 1; // 0 when there is no directory
    std::string strName = strPath.substr(nNameStart);
    // The head is the root and the first directory: "/home/" of "/home/a/b/name".
    const std::size_t nHeadEnd = strPath.find('/', strPath[0] == '/' ? 1 : 0) + 1;
    // Nothing lies between head and name to drop, as in "/name" (head end 0) or "/home/name" (both
    // 6).
    if (nHeadEnd == 0 || nHeadEnd >= nNameStart)
        return strName;
    // Drop the directories after the head one at a time, from the left, until it fits.
    for (std::size_t nTail = strPath.find('/', nHeadEnd); nTail != std::string::npos && nTail < nNameStart;
         nTail = strPath.find('/', nTail + 1)) {
        // For "/home/docs/photos/cat.png" and a limit of 20, the first try has 24 characters, the
        // second gives "/home/.../cat.png" with 17.
        std::string strCandidate = strPath.substr(0, nHeadEnd) + "..." + strPath.substr(nTail);
        if (strCandidate.size() <= nMaxLength)
            return strCandidate;
    }
    return strName;
}

// The index must be within the list, as operator[] does not check it.
std::string CRecentFileList::GetDisplayName(int nIndex, const std::string& strCurrentDir) const {
    const std::string& strPath = (*this)[nIndex];
    std::string strShown;
    // The closing slash stops "/home/a" from matching a file in "/home/ab".
    const std::string strDirPrefix =
        strCurrentDir.empty() || strCurrentDir.back() == '/' ? strCurrentDir : strCurrentDir + "/";
    if (!strDirPrefix.empty() && strPath.size() > strDirPrefix.size() &&
        strPath.compare(0, strDirPrefix.size(), strDirPrefix) == 0 &&
        strPath.find('/', strDirPrefix.size()) == std::string::npos)
        strShown = strPath.substr(strDirPrefix.size());
    else
        strShown = AbbreviateName(strPath, kMaxDisplayLength);

    // The first "&" makes the digit after it the access key: "R&D.txt" at index 0 becomes "&1
    // R&&D.txt".
    std::string strText = "&" + std::to_string(nIndex + 1) + " ";
    for (char c : strShown) {
        if (c == '&')
            strText += '&'; // a literal ampersand, not an access key
        strText += c;
    }
    return strText;
}
