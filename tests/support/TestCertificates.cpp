/*
 * Builds a small chain of trust by running openssl several times in a temporary folder. The order
 * matters because each step reads files from earlier ones: the self-signed authority comes first,
 * then the server's key and signing request, and last the signature that produces server.pem. Run
 * throws on the first failing step.
 */
#include "TestCertificates.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

} // namespace

CTestCertificates::CTestCertificates() {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "kelvane-tls-XXXXXX").string();
    if (!::mkdtemp(strTemplate.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = strTemplate;
    // The destructor does not run when a constructor throws, so a failed step must clear the
    // folder here.
    try {
        // P-256 keys are made in milliseconds, so every test can have its own authority.
        const std::string strNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("req -x509 " + strNewKey + " -keyout " + Quoted(m_folder / "ca.key") + " -out " +
            Quoted(m_folder / "ca.pem") +
            " -days 2 -subj '/CN=Kelvane Test Authority'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
        Run("req " + strNewKey + " -keyout " + Quoted(m_folder / "server.key") + " -out " +
            Quoted(m_folder / "server.csr") + " -subj '/CN=127.0.0.1'");
        // Clients match an address against subjectAltName, so this entry ties the certificate to
        // 127.0.0.1. The temporary stream is closed at the end of the statement, which flushes the
        // file before openssl reads it.
        std::ofstream(m_folder / "server.ext") << "subjectAltName = IP:127.0.0.1\n"
                                                  "basicConstraints = CA:FALSE\n"
                                                  "keyUsage = critical, digitalSignature\n"
                                                  "extendedKeyUsage = serverAuth\n";
        Run("x509 -req -in " + Quoted(m_folder / "server.csr") + " -CA " + Quoted(m_folder / "ca.pem") +
            " -CAkey " + Quoted(m_folder / "ca.key") + " -CAcreateserial -CAserial " +
            Quoted(m_folder / "ca.srl") + " -days 2 -extfile " + Quoted(m_folder / "server.ext") + " -out " +
            Quoted(m_folder / "server.pem"));
    } catch (...) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        throw;
    }
}

CTestCertificates::~CTestCertificates() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void CTestCertificates::Run(const std::string& strArguments) const {
    // The output is discarded, so the exception can carry only the command line; run that by hand
    // to see openssl's own message.
    const std::string strCommand = "openssl " + strArguments + " >/dev/null 2>&1";
    if (std::system(strCommand.c_str()) != 0)
        throw std::runtime_error("openssl failed: " + strCommand);
}
