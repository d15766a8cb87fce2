#pragma once

#include <curl/curl.h>

// The libcurl handles one thread reuses between its requests: a multi handle, whose
// connection cache keeps connections to a server alive from one request to the next, and a
// spare easy handle. Each thread has its own, so threads never share a libcurl handle.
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

    // A reset easy handle: the spare one, or a new one (nullptr when libcurl has no memory).
    CURL* TakeEasy();
    void GiveBackEasy(CURL* pEasy);

private:
    CHttpThreadHandles() = default;

    CURLM* m_pMulti = nullptr;
    bool m_bMultiLent = false;
    CURL* m_pSpareEasy = nullptr;
};
