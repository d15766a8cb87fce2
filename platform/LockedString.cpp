/*
 * Guards one string with a mutex, so readers get whole copies.
 */
#include "LockedString.h"

std::string CLockedString::Get() const {
    std::lock_guard lock(m_mutex);
    return m_str;
}

void CLockedString::Set(std::string strValue) {
    std::lock_guard lock(m_mutex);
    m_str = std::move(strValue);
}
