// The HTTP seam on Windows: one GET through WinInet, from opening the root handle to closing it.
#pragma once

#include <mutex>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

// Bounds of one request, set on the root handle so that every connection and request of it
// inherits them. A connection not made within connectTimeoutMs, or a send or a read that waits
// longer than sendTimeoutMs or receiveTimeoutMs, fails with WinInet's own error; a request that
// passes totalTimeoutMs ends with ERROR_INTERNET_TIMEOUT (12002) at its next read or redirect.
// Tests pass shorter bounds for servers that never answer.
struct WinInetTransportOptions {
    unsigned long connectTimeoutMs = kRequestConnectTimeoutMs;
    unsigned long sendTimeoutMs = kRequestIdleTimeoutMs;
    unsigned long receiveTimeoutMs = kRequestIdleTimeoutMs;
    unsigned long totalTimeoutMs = kRequestTotalTimeoutMs;
};

// GETs pages of one server. `port` 0 is the HTTP default port 80. Proxy settings are the
// system's (INTERNET_OPEN_TYPE_PRECONFIG). Redirects are followed here, at most ten, each on a
// connection of its own.
//
// WinInet has no switch for the address family. When an update asks for one, the server's name is
// looked up here for that family alone, every request of the update goes to the first address
// found, written as the host, and the Host header carries the name. Automatic leaves the lookup
// to WinInet, as before. WinInet cannot choose the source address nor bind to an interface, so
// the preference's temporary-address choice and interface are not followed here.
class WinInetTransport : public HttpTransport {
  public:
    WinInetTransport(std::string host, unsigned port, unsigned alternativePort,
                     WinInetTransportOptions options = {});

    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override;

    void BeginUpdate(const RoutePreference& preference) override;
    RouteReport LastRoute() const override;

    // Gives up the request in progress, and every later one, from another thread (a service's
    // stop): closing the root handle makes WinInet end what waits on it with
    // ERROR_INTERNET_OPERATION_CANCELLED. Only a process about to end calls this.
    void Abandon();

  private:
    // The root handle of the request in progress is kept here, so that Abandon can close it.
    void* OpenRoot();
    void CloseRoot(void* root);
    bool Abandoned();
    // Looks up the server for the update's family once per update, and reads the route to the
    // address found. False when the family was chosen and the server has no address of it.
    bool FindServerAddress();
    // The host to connect to for a request to `host`: the update's server address for the
    // server, a fresh lookup for another host of a redirect; the name itself when the family is
    // automatic. Empty when the chosen family has no address for `host`.
    std::string ConnectHostFor(const std::string& host);

    UpdateServerAddress server_;
    WinInetTransportOptions options_;
    std::mutex rootMutex_;
    void* currentRoot_ = nullptr;
    bool abandoned_ = false;
    RoutePreference preference_;
    RouteReport route_;
    bool serverLookedUp_ = false;
    // The system has no route to route_.serverAddress, as far as the IP helper can tell.
    bool noRoute_ = false;
};

}  // namespace lumafort
