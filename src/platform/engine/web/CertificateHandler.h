#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Runtime {

// Takes over server certificate validation for one web request. Called on the main thread during the
// TLS handshake with the server's leaf certificate in DER form; true accepts, false rejects.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    virtual bool ValidateCertificate(const std::vector<std::uint8_t>& certificateData) = 0;
};

} // namespace Platform::Runtime
