/*
 * Gives the web tests servers they can reach on the loopback address, over plain HTTP or TLS. A
 * test builds a server, adds handlers through Routes(), calls Start(), and only then asks Url()
 * for an address, since the port is unknown until the bind. The TLS variant first generates a key
 * and certificate into a temporary directory and hands the file paths to the server. Destruction
 * undoes this in reverse: the server thread is joined, then the directory is removed.
 */
#pragma once

// Local HTTP and HTTPS servers on 127.0.0.1 (ephemeral ports) for the web tests.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace WebTestSupport {

// Runs a cpp-httplib server on a thread; the test adds its routes before Start().
template <class ServerT>
class BasicLocalServer {
public:
    template <class... Args>
    explicit BasicLocalServer(Args&&... args) : server(std::forward<Args>(args)...) {}
    ~BasicLocalServer() { Stop(); }

    ServerT& Routes() { return server; }

    void Start() {
        // Binding happens on the calling thread, so the port is already known when Start() returns
        // and a failed bind throws before there is a thread to join.
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            throw std::runtime_error("local server: bind failed");
        }
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and join() would hang.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Stop() {
        // Not joinable means Start() has not run or Stop() already has, so a second call, such as
        // the destructor's, does nothing.
        if (thread.joinable()) {
            server.stop();
            thread.join();
        }
    }

    int Port() const { return port; }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    ServerT server;
    std::thread thread;
    // Stays 0 until Start() binds, so a Url() built earlier would point at port 0.
    int port = 0;
};

using LocalServer = BasicLocalServer<httplib::Server>;

// A fresh temporary directory removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device seed;
        // Two random draws in the name make a clash between test processes running side by side
        // unlikely.
        path = std::filesystem::temp_directory_path() /
               ("zimble-web-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// A throw-away self-signed certificate for 127.0.0.1 / localhost, written as PEM files.
struct SelfSignedCertificate {
    // Declared first, so it is destroyed last and the PEM files exist as long as the rest of the
    // struct.
    TempDir dir;
    std::string certificatePath;
    std::string keyPath;
    std::vector<std::uint8_t> der;

    SelfSignedCertificate() {
        certificatePath = (dir.Path() / "cert.pem").string();
        keyPath = (dir.Path() / "key.pem").string();
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from an hour ago until 24 hours from now, both relative to the current time.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer equal to subject is what makes the certificate self-signed.
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // Clients that check the host compare it with these names; the IP entry is needed because
        // Url() uses 127.0.0.1.
        X509_EXTENSION* san =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        X509_add_ext(certificate, san, -1);
        // X509_add_ext stored its own copy, so this one is still ours to free.
        X509_EXTENSION_free(san);
        // The signature covers the fields above, so it comes after the last of them is set.
        X509_sign(certificate, key, EVP_sha256());

        const int length = i2d_X509(certificate, nullptr);
        der.resize(static_cast<std::size_t>(length));
        // i2d_X509 advances the pointer it is given, hence a separate cursor; the first call with
        // null only measured the length.
        unsigned char* cursor = der.data();
        i2d_X509(certificate, &cursor);

        FILE* file = std::fopen(certificatePath.c_str(), "w");
        PEM_write_X509(file, certificate);
        std::fclose(file);
        file = std::fopen(keyPath.c_str(), "w");
        // No cipher and no passphrase: the key is written unencrypted, so the server can load it
        // without a prompt.
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(file);
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// An HTTPS server with its own throw-away certificate.
class LocalTlsServer {
public:
    LocalTlsServer()
        : server(std::make_unique<BasicLocalServer<httplib::SSLServer>>(certificate.certificatePath.c_str(),
                                                                        certificate.keyPath.c_str())) {}
    httplib::SSLServer& Routes() { return server->Routes(); }
    void Start() { server->Start(); }
    std::string Url(const std::string& path) const { return server->Url(path, "https"); }
    const std::vector<std::uint8_t>& CertificateDer() const { return certificate.der; }

private:
    // Must stay above the server: members are built in this order, and the server's constructor
    // needs the paths of files already written.
    SelfSignedCertificate certificate;
    std::unique_ptr<BasicLocalServer<httplib::SSLServer>> server;
};

} // namespace WebTestSupport
