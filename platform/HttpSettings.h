#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the HTTP layer talks to servers; one set per session. Every bound below ends the
// transfer as a failed one, so no server can hold a worker or its memory for ever.
struct CHttpSettings {
    std::string strUserAgent = "Kelvane";
    // Off: http only, bodies taken as they come. On: http and https, TLS certificates checked
    // against the system's store (or the bundle SSL_CERT_FILE names), compressed bodies decoded
    // and every bound counting decoded bytes. Redirects are never followed by the session.
    bool bModernWeb = false;
    std::chrono::milliseconds connectTimeout{30000};
    // A transfer that receives nothing for this long while the reader waits fails.
    std::chrono::milliseconds receiveTimeout{60000};
    // A transfer that, while the reader waits, receives fewer bytes than this many a second
    // over lowSpeedTime fails: a server that trickles is never silent for long.
    std::size_t nLowSpeedBytesPerSecond = 1000;
    std::chrono::milliseconds lowSpeedTime{30000};
    // A transfer still going this long after it began fails, however fast it goes.
    std::chrono::milliseconds transferTimeout{120000};
    // A body longer than this fails once the reader has had this many bytes of it.
    std::uint64_t nMaxBodyBytes = std::uint64_t{64} << 20;
    // Header lines of every answer (interim ones too) and trailer lines, counted together,
    // may take at most this many bytes.
    std::uint64_t nMaxHeaderBytes = std::uint64_t{256} << 10;
};

// "Kelvane/VERSION (+CONTACT)": how the modern web mode names itself to servers.
inline std::string MakeModernUserAgent(std::string_view strVersion, std::string_view strContact) {
    return "Kelvane/" + std::string(strVersion) + " (+" + std::string(strContact) + ")";
}
