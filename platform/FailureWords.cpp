/*
 * Turns a failed transfer or an unwanted status code into one short line of text. The failure's
 * kind picks the wording, and the requested URL is parsed again to supply the host and port that
 * the wording names.
 */
#include "FailureWords.h"

#include "ParseURL.h"
#include "TransferError.h"

namespace {

struct SHostPort {
    std::string strHost;
    std::string strPort;
};

// The URL's host as written, without the port, and the port it is asked on. A text that is not
// a URL stands for itself.
SHostPort HostAndPort(const std::string& strURL) {
    CParsedURL parsed;
    if (!ParseURL(strURL, parsed) || parsed.strServer.empty())
        return {strURL, {}};
    const std::string& strServer = parsed.strServer;
    // A bracketed IPv6 host holds colons itself, so it is cut after the bracket: [::1]:8080 gives
    // [::1]. Without a port, find returns npos and substr keeps the whole text.
    const std::size_t nEnd = strServer.front() == '[' ? strServer.find(']') + 1 : strServer.find(':');
    return {strServer.substr(0, nEnd), std::to_string(parsed.nPort)};
}

} // namespace

std::string TransferFailureWords(const CTransferError& error, const std::string& strURL) {
    const SHostPort where = HostAndPort(strURL);
    const std::string strHostPort =
        where.strPort.empty() ? where.strHost : where.strHost + ":" + where.strPort;
    switch (error.GetKind()) {
    case ETransferFailure::CANCELLED:
        return {};
    case ETransferFailure::RESOLVE:
        return "could not resolve " + where.strHost + " (offline?)";
    case ETransferFailure::REFUSED:
        return "connection refused: " + strHostPort;
    case ETransferFailure::CONNECT:
        return "could not connect: " + strHostPort;
    case ETransferFailure::TIMEOUT:
        return "timed out: " + where.strHost;
    case ETransferFailure::OTHER:
        // No host wording fits, so the whole URL and the error's own text are used below.
        break;
    }
    return strURL + ": " + error.what();
}

std::string StatusFailureWords(const std::string& strURL, int nStatus, bool bRedirectsFollowed) {
    std::string strWords = strURL + " answered " + std::to_string(nStatus);
    if (nStatus >= 300 && nStatus < 400 && !bRedirectsFollowed)
        strWords += " (redirects are not followed in classic mode)";
    return strWords;
}
