#pragma once

#include <string>
#include <vector>

// The recent-file list of the program's profile: at most a few full paths, the most recent
// first, kept in the settings store under the profile's organisation and application names.
// The profile also carries the print-preview page count, which the program keeps as it finds it.
// A profile left under strOldOrganization moves to the new place when the new list is empty.
class CRecentFileList {
public:
    CRecentFileList(std::string strOrganization, std::string strApplication, int nMaxSize,
                    std::string strOldOrganization = {});
    virtual ~CRecentFileList() = default;

    // Reads the list and the preview page count from the profile, or from the old profile
    // when the list is empty and the old one is not.
    void ReadList();
    // Writes them back; entries beyond the list's end are removed from the profile. A list
    // read from the old profile is then taken out of it.
    void WriteList() const;

    // Puts the file, made a full path, at the top; an entry for the same path moves up.
    void Add(const std::string& strPath);
    void Remove(int nIndex);

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    int GetMaxSize() const { return m_nMaxSize; }
    const std::string& operator[](int nIndex) const { return m_arrNames[static_cast<std::size_t>(nIndex)]; }
    const std::vector<std::string>& GetNames() const { return m_arrNames; }
    int GetPreviewPages() const { return m_nPreviewPages; }

    // The menu text of entry nIndex: "&N " and the path, shortened to fit and with the
    // directory left out when it is strCurrentDir.
    std::string GetDisplayName(int nIndex, const std::string& strCurrentDir) const;

    static std::string FullPath(const std::string& strPath);
    // Shortens a path to at most nMaxLength characters by putting "..." in place of
    // directories after the first; the file name alone when even that is too long.
    static std::string AbbreviateName(const std::string& strPath, std::size_t nMaxLength);

    static constexpr const char* kSection = "Recent File List";
    static constexpr const char* kEntryFormat = "File%1";
    static constexpr const char* kPreviewSection = "Settings";
    static constexpr const char* kPreviewEntry = "PreviewPages";
    static constexpr std::size_t kMaxDisplayLength = 30;

private:
    void ReadProfile(const std::string& strOrganization);

    std::string m_strOrganization;
    std::string m_strApplication;
    std::string m_strOldOrganization;
    int m_nMaxSize;
    bool m_bFromOldProfile = false;
    std::vector<std::string> m_arrNames;
    int m_nPreviewPages = 0;
};
