#pragma once

#include <string>

class CTransferError;

// Why a page or a picture did not arrive, in a few words that name what failed, for the
// status bar. The URL is the one that was requested.

// A transfer that failed: "could not resolve HOST (offline?)", "connection refused: HOST:PORT",
// "could not connect: HOST:PORT", "timed out: HOST", or the URL and the layer's own reason.
// Empty for a transfer that the user cancelled by switching the collage off.
std::string TransferFailureWords(const CTransferError& error, const std::string& strURL);

// An answer other than 200: "URL answered N", with a note on a redirect that is not followed.
std::string StatusFailureWords(const std::string& strURL, int nStatus, bool bRedirectsFollowed);
