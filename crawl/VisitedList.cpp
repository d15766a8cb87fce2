#include "VisitedList.h"

void CVisitedList::Add(std::string url) {
    if (m_nLimit == 0)
        return;
    if (m_URLs.size() == m_nLimit) {
        m_Index.erase(m_URLs.front());
        m_URLs.pop_front();
    }
    m_URLs.push_back(std::move(url));
    m_Index.insert(m_URLs.back());
}
