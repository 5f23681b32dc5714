#pragma once

#include "platform/engine/web/CertificateHandler.h"
#include "platform/engine/web/DownloadHandlerBuffer.h"
#include "platform/engine/web/UploadHandlerRaw.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Runtime {

class WebRequestDriver;
class WebRequestAsyncOperation;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// One HTTP(S) transfer, performed by a WebRequestDriver on the main thread (the engine pumps the
// driver once per frame; there is no thread per request). Configure, call SendWebRequest once, then
// await the returned operation or poll IsDone. Not thread-safe: use it on the main thread only.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kHttpVerbGet = "GET";
    static constexpr const char* kHttpVerbPost = "POST";
    static constexpr const char* kHttpVerbPut = "PUT";
    static constexpr const char* kHttpVerbDelete = "DELETE";
    static constexpr const char* kHttpVerbHead = "HEAD";

    WebRequest(std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Ready-made requests: GET reads the body into memory; DELETE has no handlers; POST and PUT carry
    // the given body (text bytes as they are) and read the response body.
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Delete(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<WebRequest> Put(std::string url, std::string body);

    const std::string& Url() const { return url; }
    void SetUrl(std::string value);
    const std::string& Method() const { return method; }
    void SetMethod(std::string value);

    void SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler);
    const std::shared_ptr<UploadHandlerRaw>& UploadHandler() const { return uploadHandler; }
    void SetDownloadHandler(std::shared_ptr<DownloadHandlerBuffer> handler);
    const std::shared_ptr<DownloadHandlerBuffer>& DownloadHandler() const { return downloadHandler; }
    // With a handler, the handler alone decides whether the server certificate is trusted (chain and
    // host name checks are off); without one, normal TLS verification applies.
    void SetCertificateHandler(std::shared_ptr<CertificateHandler> handler);
    const std::shared_ptr<CertificateHandler>& GetCertificateHandler() const { return certificateHandler; }

    // Later values replace earlier ones for the same name (names compare without letter case).
    void SetRequestHeader(const std::string& name, std::string value);
    std::string GetRequestHeader(const std::string& name) const;
    const HeaderList& RequestHeaders() const { return requestHeaders; }

    // Whole seconds; 0 means no limit.
    void SetTimeout(int seconds);
    int Timeout() const { return timeoutSeconds; }
    // On by default; only matters for requests with a body.
    void SetUseHttpContinue(bool value);
    bool UseHttpContinue() const { return useHttpContinue; }
    void SetRedirectLimit(int value);
    int RedirectLimit() const { return redirectLimit; }

    // Starts the transfer on the driver of the main thread (or the one given). Call once.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest(WebRequestDriver& driver);
    // Stops a transfer in flight; it finishes as a connection error "Request aborted".
    void Abort();
    // Aborts and frees the transfer's resources; handlers are released with the request.
    void Dispose();

    bool IsDone() const { return result != WebRequestResult::InProgress; }
    WebRequestResult Result() const { return result; }
    bool IsNetworkError() const { return result == WebRequestResult::ConnectionError; }
    // 0 until a response status line arrived.
    long ResponseCode() const { return responseCode; }
    // Null until the transfer has received headers.
    const std::shared_ptr<const HeaderList>& ResponseHeaders() const { return responseHeaders; }
    std::string GetResponseHeader(const std::string& name) const;
    // Connection errors: the transport's text; protocol errors: the status line.
    const std::string& Error() const { return error; }

private:
    friend class WebRequestDriver;

    void EnsureNotSent(const char* operation) const;
    // Sets the curl handle up for this request: the transfer (address, schemes, redirects, limits,
    // callbacks), then the body, the headers and TLS. Handles come reset from the driver's pool.
    void Prepare(void* curlHandle);
    void PrepareTransfer(void* curlHandle);
    // True when the request carries a body (even an empty one).
    bool PrepareBody(void* curlHandle);
    void PrepareHeaders(void* curlHandle, bool sendsBody);
    void PrepareTls(void* curlHandle);
    void ReadOutcome(int curlCode, const char* overrideText);
    void Fail(std::string text);
    void Finish();
    void ReceiveHeaderLine(const char* data, std::size_t size);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    void FreeHeaderList();

    std::string url;
    std::string method;
    HeaderList requestHeaders;
    std::shared_ptr<UploadHandlerRaw> uploadHandler;
    std::shared_ptr<DownloadHandlerBuffer> downloadHandler;
    std::shared_ptr<CertificateHandler> certificateHandler;
    int timeoutSeconds = 0;
    int redirectLimit = 32;
    bool useHttpContinue = true;

    bool sent = false;
    bool bodyTooLarge = false;
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string statusLine;
    std::shared_ptr<HeaderList> receivingHeaders;
    std::shared_ptr<const HeaderList> responseHeaders;
    std::string error;
    std::vector<char> errorBuffer;
    void* headerList = nullptr;
    WebRequestDriver* driver = nullptr;
    void* handle = nullptr;
    std::shared_ptr<WebRequestAsyncOperation> operation;
};

} // namespace Platform::Runtime
