#pragma once

#include <atomic>

// Sets the parsing flag for as long as it lives and clears it however the parse ends, an
// exception from the reader included.
class CParsingScope {
public:
    explicit CParsingScope(std::atomic<bool>& bParsing) : m_bParsing(bParsing) {
        m_bParsing.store(true, std::memory_order_release);
    }
    ~CParsingScope() { m_bParsing.store(false, std::memory_order_release); }
    CParsingScope(const CParsingScope&) = delete;
    CParsingScope& operator=(const CParsingScope&) = delete;

private:
    std::atomic<bool>& m_bParsing;
};
