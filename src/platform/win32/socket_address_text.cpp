// The name lookup of one family through getaddrinfo, under a Windows Sockets start of its own.
#include "platform/win32/socket_address_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace lumafort {
namespace {

constexpr WORD kWinsockVersion = MAKEWORD(2, 2);

int SocketFamilyOf(AddressFamily family) {
    switch (family) {
        case AddressFamily::Ipv4:
            return AF_INET;
        case AddressFamily::Ipv6:
            return AF_INET6;
        case AddressFamily::Automatic:
            break;
    }
    return AF_UNSPEC;
}

class WinsockSession {
  public:
    WinsockSession() {
        WSADATA data;
        started_ = WSAStartup(kWinsockVersion, &data) == 0;
    }
    ~WinsockSession() {
        if (started_) {
            WSACleanup();
        }
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool Started() const { return started_; }

  private:
    bool started_ = false;
};

}  // namespace

std::string ResolveForFamily(const std::string& host, AddressFamily family) {
    const WinsockSession winsock;
    if (!winsock.Started()) {
        return {};
    }
    // No AI_ADDRCONFIG: a machine without an address of the family should hear that it has no
    // route, not that the server has no address.
    addrinfo hints{};
    hints.ai_family = SocketFamilyOf(family);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return {};
    }
    char text[NI_MAXHOST] = {};
    const int named = getnameinfo(found->ai_addr, static_cast<socklen_t>(found->ai_addrlen), text,
                                  sizeof text, nullptr, 0, NI_NUMERICHOST);
    freeaddrinfo(found);
    return named == 0 ? std::string(text) : std::string();
}

std::string UrlHostOf(const std::string& address) {
    if (address.find(':') == std::string::npos) {
        return address;
    }
    return "[" + address + "]";
}

}  // namespace lumafort
