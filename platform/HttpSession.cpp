/*
 * Starts HTTP transfers: each call checks the running flag, builds a response from the encoded URL
 * and the session's settings, and hands it over once begun.
 */
#include "HttpSession.h"

#include "HttpRequestURL.h"
#include "HttpThreadHandles.h"
#include "SharedGlobals.h"
#include "TransferError.h"

CHttpSession::CHttpSession() : m_pbRunning(&g_bRunning) {
    CHttpThreadHandles::InitLibrary();
}

CHttpSession::~CHttpSession() = default;

std::unique_ptr<CHttpResponse> CHttpSession::OpenURL(const std::string& strURL) {
    const std::atomic<bool>& bRunning = *m_pbRunning.load();
    if (!bRunning.load(std::memory_order_acquire))
        throw CTransferError("transfer cancelled", ETransferFailure::CANCELLED);
    // A later SetRunningFlag leaves this response on the flag loaded above.
    auto pResponse = std::make_unique<CHttpResponse>(EncodeRequestURL(strURL), m_settings, bRunning);
    pResponse->Begin();
    return pResponse;
}
