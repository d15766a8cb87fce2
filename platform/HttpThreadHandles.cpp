/*
 * Lends each thread its own curl multi handle, made at the first borrow and cleaned up when the
 * thread ends.
 */
#include "HttpThreadHandles.h"

#include <mutex>

void CHttpThreadHandles::InitLibrary() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CHttpThreadHandles& CHttpThreadHandles::ForThisThread() {
    InitLibrary();
    thread_local CHttpThreadHandles t_handles;
    return t_handles;
}

CHttpThreadHandles::~CHttpThreadHandles() {
    if (m_pMulti)
        curl_multi_cleanup(m_pMulti);
}

CURLM* CHttpThreadHandles::BorrowMulti() {
    if (m_bMultiLent)
        return nullptr;
    if (!m_pMulti)
        m_pMulti = curl_multi_init();
    // After a failed curl_multi_init nothing is marked as lent, so the next borrow tries again.
    if (m_pMulti)
        m_bMultiLent = true;
    return m_pMulti;
}

void CHttpThreadHandles::ReturnMulti() {
    m_bMultiLent = false;
}
