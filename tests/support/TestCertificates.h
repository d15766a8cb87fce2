#pragma once

#include <filesystem>
#include <string>

// A certificate authority and a server certificate for 127.0.0.1 that it signed, made afresh in
// a folder of their own by the openssl command and removed with this object, so that no key
// outlives the test that made it.
class CTestCertificates {
public:
    // Throws std::runtime_error when the openssl command fails.
    CTestCertificates();
    ~CTestCertificates();
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    // The authority's certificate in PEM: a CA bundle that trusts the server.
    std::string GetAuthorityFile() const { return (m_folder / "ca.pem").string(); }
    std::string GetCertificateFile() const { return (m_folder / "server.pem").string(); }
    std::string GetKeyFile() const { return (m_folder / "server.key").string(); }

private:
    void Run(const std::string& strArguments) const;

    std::filesystem::path m_folder;
};
