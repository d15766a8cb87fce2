#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

// One host's visited URLs in order of taking, with a hashed index beside them, so that the
// duplicate test of every new link costs one lookup however long the crawl has run. Past its
// limit the oldest URL is forgotten, and may then be filed and crawled again.
class CVisitedList {
public:
    explicit CVisitedList(std::size_t nLimit) : m_nLimit(nLimit) {}
    // The index holds views into the list's own strings.
    CVisitedList(const CVisitedList&) = delete;
    CVisitedList& operator=(const CVisitedList&) = delete;

    bool Contains(std::string_view url) const { return m_Index.count(url) != 0; }
    // The URL must not be in the list already.
    void Add(std::string url);

    std::size_t size() const { return m_pURLs ? m_pURLs->size() : 0; }
    bool empty() const { return size() == 0; }
    auto begin() const { return URLs().begin(); }
    auto end() const { return URLs().end(); }

private:
    const std::deque<std::string>& URLs() const;

    std::size_t m_nLimit;
    // Made at the first Add: most hosts the store meets are evicted before one of their pages is
    // taken, and an empty deque still allocates. A deque never moves its elements on either end,
    // so the views stay valid.
    std::unique_ptr<std::deque<std::string>> m_pURLs;
    std::unordered_set<std::string_view> m_Index;
};
