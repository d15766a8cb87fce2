/*
 * Keeps a deque of URLs and a set of views into it in step.
 */
#include "VisitedList.h"

void CVisitedList::Add(std::string url) {
    if (m_nLimit == 0)
        return;
    if (!m_pURLs)
        m_pURLs = std::make_unique<std::deque<std::string>>();
    if (m_pURLs->size() == m_nLimit) {
        // Must precede the pop, which destroys the string this view points into.
        m_Index.erase(m_pURLs->front());
        m_pURLs->pop_front();
    }
    m_pURLs->push_back(std::move(url));
    m_Index.insert(m_pURLs->back());
}

const std::deque<std::string>& CVisitedList::URLs() const {
    static const std::deque<std::string> kNone;
    return m_pURLs ? *m_pURLs : kNone;
}
