#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

// A loopback TCP port this test holds for as long as the object lives, so no other test or process
// can take it. Bound but not listening: a connection to it is refused at once, which makes it the
// address of "a server that is not there" (unlike a port picked and released, or a fixed one).
class ReservedPort {
public:
    ReservedPort() {
        // Not inherited: a player started by the test must see the port refused, not held.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            throw std::runtime_error("ReservedPort: cannot bind a loopback port");
        }
        port = ntohs(address.sin_port);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;
    ~ReservedPort() { ::close(fd); }

    int Port() const { return port; }
    // scheme://127.0.0.1:<port><path>
    std::string Url(const std::string& path = "/", const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    int fd = -1;
    int port = 0;
};

} // namespace TestSupport
