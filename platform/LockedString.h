#pragma once

#include <mutex>
#include <string>

// A string shared between threads: every assignment and every copy under its own lock.
class CLockedString {
public:
    std::string Get() const;
    void Set(std::string strValue);

private:
    mutable std::mutex m_mutex;
    std::string m_str;
};
