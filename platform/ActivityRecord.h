#pragma once

#include "LockedString.h"

#include <atomic>
#include <string>

// What the workers have achieved and the last thing that went wrong, for the status bar: the
// crawl and picture threads write, the user-interface thread reads, any of them at any time.
class CActivityRecord {
public:
    void NotePageFetched() { m_nPagesFetched.fetch_add(1, std::memory_order_relaxed); }
    void NotePictureLoaded() { m_nPicturesLoaded.fetch_add(1, std::memory_order_relaxed); }
    // A failure in a few words; an empty text (a cancelled transfer) is no failure.
    void NoteFailure(std::string strWords);

    int GetPagesFetched() const { return m_nPagesFetched.load(std::memory_order_relaxed); }
    int GetPicturesLoaded() const { return m_nPicturesLoaded.load(std::memory_order_relaxed); }
    // Empty until something fails.
    std::string GetLastFailure() const { return m_strLastFailure.Get(); }

private:
    std::atomic<int> m_nPagesFetched{0};
    std::atomic<int> m_nPicturesLoaded{0};
    CLockedString m_strLastFailure;
};
