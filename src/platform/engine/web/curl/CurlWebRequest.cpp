// The desktop transport of a web request: one curl easy handle per transfer, TLS through OpenSSL.
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestRules.h"

#include <algorithm>
#include <cstdint>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string>
#include <vector>

namespace Platform::Runtime {

namespace {

using WebRequestRules::HasHeader;
using WebRequestRules::IsBodylessMethod;

// Takes the place of OpenSSL's own chain check, so the handler's answer on the server's
// certificate decides alone. The result is 1 to go on and 0 to end the handshake; a missing
// certificate, a missing handler or a failed encoding all leave it at 0.
int VerifyCertificate(X509_STORE_CTX* store, void* self) {
    const auto& handler = static_cast<WebRequest*>(self)->GetCertificateHandler();
    bool accepted = false;
    if (X509* certificate = X509_STORE_CTX_get0_cert(store); certificate != nullptr && handler) {
        // The first call with a null target only measures the DER encoding. The second call writes
        // it and moves the pointer it is given past the end, hence the separate cursor.
        const int length = i2d_X509(certificate, nullptr);
        if (length > 0) {
            std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
            unsigned char* cursor = der.data();
            i2d_X509(certificate, &cursor);
            // An exception must not travel up through the C frames of OpenSSL and curl that called
            // this function.
            try {
                accepted = handler->ValidateCertificate(der);
            } catch (...) {
                // A handler that fails has not accepted the certificate.
                accepted = false;
            }
        }
    }
    // Keeps the verify result stored with the connection in agreement with the return value.
    X509_STORE_CTX_set_error(store, accepted ? X509_V_OK : X509_V_ERR_APPLICATION_VERIFICATION);
    return accepted ? 1 : 0;
}

// curl calls this with the SSL_CTX of a new connection before the handshake; self is the request
// that PrepareTls set as CURLOPT_SSL_CTX_DATA, and it is handed on to VerifyCertificate.
CURLcode SslContextCallback(CURL*, void* sslContext, void* self) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), VerifyCertificate, self);
    return CURLE_OK;
}

} // namespace

// Resetting the pointer makes a second call harmless. The list must not be freed while a transfer
// still uses it, because curl keeps only the pointer.
void WebRequest::FreeHeaderList() {
    if (headerList != nullptr) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList));
        headerList = nullptr;
    }
}

// Expects a handle with default options, new or reset, since options of an earlier transfer would
// otherwise carry over. curl receives pointers into this request, so it must stay alive until the
// handle is detached; the driver's active list sees to that.
void WebRequest::Prepare(void* curlHandle) {
    handle = curlHandle;
    // Must come before PrepareTransfer, which gives curl the buffer's address; resizing it later
    // would leave curl writing to freed memory.
    errorBuffer.assign(CURL_ERROR_SIZE, '\0');
    receivingHeaders.reset();
    PrepareTransfer(curlHandle);
    const bool sendsBody = PrepareBody(curlHandle);
    PrepareHeaders(curlHandle, sendsBody);
    PrepareTls(curlHandle);
}

void WebRequest::PrepareTransfer(void* curlHandle) {
    CURL* curl = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals such as SIGALRM for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer.data());
    // Both the first URL and redirect targets are held to these schemes, so a redirect to a file:
    // URL fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 a 302 is delivered as the response itself, and ReadOutcome counts it as a
    // success. With a limit of 3, the fourth redirect ends the transfer with an error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, redirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(redirectLimit));
    // curl takes 0 as no time limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    if (downloadHandler) {
        // A declared length beyond the limit fails before any of the body arrives.
        const auto limit = std::min<std::uintmax_t>(downloadHandler->MaxBytes(), INT64_MAX);
        // The clamp keeps the cast to curl's signed type from going negative. A body without a
        // declared length is limited by Append in OnBody instead.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
}

// Picks the curl mode that fits method and body, and returns whether a body is sent, which
// PrepareHeaders needs. A PUT with 10 bytes, for example, is set up as a POST of size 10 whose
// verb is then replaced by PUT.
bool WebRequest::PrepareBody(void* curlHandle) {
    CURL* curl = static_cast<CURL*>(curlHandle);
    const bool hasUpload = uploadHandler != nullptr;
    const bool sendsBody = hasUpload || !IsBodylessMethod(method);
    if (method == kHttpVerbHead && !hasUpload) {
        // Setting only the verb to HEAD would leave curl waiting for a body that never comes.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (!sendsBody) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (method != kHttpVerbGet) {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else {
        // A null POSTFIELDS would make curl ask its read callback for the body, so an empty body
        // needs a real pointer.
        static const char empty[] = "";
        const auto* data = hasUpload && !uploadHandler->Data().empty()
                               ? reinterpret_cast<const char*>(uploadHandler->Data().data())
                               : empty;
        const auto size = hasUpload ? static_cast<curl_off_t>(uploadHandler->Data().size()) : 0;
        // The explicit size lets the body contain zero bytes. curl does not copy the data, so the
        // upload handler's bytes must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, size);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data);
        if (method != kHttpVerbPost) {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }
    return sendsBody;
}

// The request's own headers go in first; defaults are added only for names it has not set.
void WebRequest::PrepareHeaders(void* curlHandle, bool sendsBody) {
    const bool hasUpload = uploadHandler != nullptr;
    FreeHeaderList();
    curl_slist* list = nullptr;
    for (const auto& [name, value] : requestHeaders) {
        // "Name;" is curl's way to send a header with an empty value.
        list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    if (sendsBody && !HasHeader(requestHeaders, "Content-Type")) {
        if (hasUpload) {
            const auto& type = uploadHandler->ContentType();
            list = curl_slist_append(
                list,
                ("Content-Type: " + (type.empty() ? std::string("application/octet-stream") : type)).c_str());
        } else {
            // Otherwise curl would announce a form.
            list = curl_slist_append(list, "Content-Type:");
        }
    }
    // A bare "Expect:" removes the header curl may add by itself for larger bodies, and with it
    // the wait for the server's 100 response.
    if (sendsBody && !HasHeader(requestHeaders, "Expect")) {
        list = curl_slist_append(list, useHttpContinue && hasUpload && !uploadHandler->Data().empty()
                                           ? "Expect: 100-continue"
                                           : "Expect:");
    }
    headerList = list;
    curl_easy_setopt(static_cast<CURL*>(curlHandle), CURLOPT_HTTPHEADER, list);
}

void WebRequest::PrepareTls(void* curlHandle) {
    CURL* curl = static_cast<CURL*>(curlHandle);
    if (certificateHandler) {
        // Peer verification stays on so that a refusal by VerifyCertificate really ends the
        // handshake.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        // The handler must see every handshake: no session resumption, no connection shared with
        // requests that trust differently.
        curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate matches the host name.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    }
}

// Returning less than was offered makes curl abort. Without a download handler the bytes are
// dropped but still reported as consumed, so the transfer runs to its end.
std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    if (request->downloadHandler && !request->downloadHandler->Append(data, size * count)) {
        request->bodyTooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    return size * count;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<WebRequest*>(self)->ReceiveHeaderLine(data, size * count);
    return size * count;
}

// Must run before the handle is reset or cleaned up, as it still queries it. It also clears the
// member, so callers keep their own copy of the handle.
void WebRequest::ReadOutcome(int curlCode, const char* overrideText) {
    CURL* curl = static_cast<CURL*>(handle);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    responseCode = code;
    // Assigned on failure too, so a transfer that breaks off midway still shows the headers
    // received.
    responseHeaders = receivingHeaders;
    if (curlCode == CURLE_OK) {
        // An HTTP error is a completed transfer for curl: a 404 arrives with CURLE_OK and becomes
        // a ProtocolError here.
        result = code >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success;
        if (result == WebRequestResult::ProtocolError) {
            error = statusLine;
        }
    } else {
        result = WebRequestResult::ConnectionError;
        if (overrideText != nullptr) {
            error = overrideText;
        } else if (bodyTooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
            // Covers both ways to exceed the limit: OnBody refusing data, and a declared length
            // that curl rejected beforehand. It goes before curl's own text, which would only
            // speak of a write error in the first case.
            error = "Response body larger than " +
                    std::to_string(downloadHandler ? downloadHandler->MaxBytes() : 0) + " bytes";
        } else if (!errorBuffer.empty() && errorBuffer[0] != '\0') {
            error = errorBuffer.data();
        } else {
            error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        }
    }
    handle = nullptr;
}

} // namespace Platform::Runtime
