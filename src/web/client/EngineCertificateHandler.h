/*
 * Adapts the client's certificate interface to the engine's, passing the certificate bytes on and
 * returning the answer unchanged.
 */
#pragma once

#include "platform/engine/web/CertificateHandler.h"
#include "web/client/Interfaces.h"

namespace Kelvane::Web::Client {

// Lets a request's ICertificateHandler decide on the engine request's server certificate.
class EngineCertificateHandler final : public Platform::Runtime::CertificateHandler {
public:
    explicit EngineCertificateHandler(std::shared_ptr<ICertificateHandler> certificateHandler)
        : _certificateHandler(std::move(certificateHandler)) {}

    bool ValidateCertificate(const std::vector<std::uint8_t>& certificateData) override {
        return _certificateHandler->ValidateCertificate(certificateData);
    }

private:
    // Must not be null, as it is called unchecked; GetRequestCertificateHandlerFrom creates this
    // adapter only for requests that have a handler.
    std::shared_ptr<ICertificateHandler> _certificateHandler;
};

} // namespace Kelvane::Web::Client
