#pragma once

#include <curl/curl.h>

// The libcurl handle one thread reuses between its requests: a multi handle, whose connection
// cache keeps connections to a server alive from one request to the next. Each thread has its
// own, so threads never share a libcurl handle. Easy handles are never reused: libcurl 7.88
// keeps a pointer into the last answer's headers across curl_easy_reset, and a folded header
// line in the next answer then writes to freed memory.
class CHttpThreadHandles {
public:
    // Initialises libcurl once per process, from whichever thread comes first.
    static void InitLibrary();
    static CHttpThreadHandles& ForThisThread();

    CHttpThreadHandles(const CHttpThreadHandles&) = delete;
    CHttpThreadHandles& operator=(const CHttpThreadHandles&) = delete;
    ~CHttpThreadHandles();

    // The thread's multi handle for one transfer at a time; nullptr while it is lent out.
    CURLM* BorrowMulti();
    void ReturnMulti();

private:
    CHttpThreadHandles() = default;

    CURLM* m_pMulti = nullptr;
    bool m_bMultiLent = false;
};
