// The HTTP seam on Linux: one GET with libcurl that goes out on the wire as WinInet sends it.
#pragma once

#include <functional>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

// Bounds of one request. A server that stops sending for idleTimeoutS seconds, or a request that
// takes longer than totalTimeoutMs in all, ends with ERROR_INTERNET_TIMEOUT (12002). Tests pass
// shorter bounds for servers that never answer.
struct CurlTransportOptions {
    long connectTimeoutMs = kRequestConnectTimeoutMs;
    long idleTimeoutS = kRequestIdleTimeoutMs / 1'000;
    long totalTimeoutMs = kRequestTotalTimeoutMs;
    // When set, asked while a request runs (about once a second, and whenever bytes move); true
    // abandons the request, which then ends with ERROR_INTERNET_OPERATION_CANCELLED (12017).
    std::function<bool()> abandon;
};

// GETs pages of one server. `port` 0 is the HTTP default port 80. The proxy comes from the
// environment (http_proxy, no_proxy), as libcurl reads it. Redirects are followed, at most ten,
// each hop with the Host line of its own target; the bounds hold for all hops together.
//
// An update's requests follow its RoutePreference: the family (CURLOPT_IPRESOLVE), a stable
// IPv6 source (IPV6_PREFER_SRC_PUBLIC on each socket) unless the temporary one is wanted, and
// the interface (CURLOPT_INTERFACE "if!NAME"; a missing or down one sends nothing). The first
// request's server address is pinned (CURLOPT_RESOLVE) for the rest of the update, so both
// requests reach the one server that registers the address.
class CurlTransport : public HttpTransport {
  public:
    CurlTransport(std::string host, unsigned port, unsigned alternativePort,
                  CurlTransportOptions options = {});

    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override;
    void BeginUpdate(const RoutePreference& preference) override;
    // The interface and the machine's addresses are read when asked, from the kernel's lists.
    RouteReport LastRoute() const override;

  private:
    // What the update server's request (the first hop) learnt of its way.
    void TakeRoute(const std::string& serverAddress, const std::string& localAddress,
                   RouteProblem problem);

    UpdateServerAddress server_;
    CurlTransportOptions options_;
    RoutePreference preference_;
    // The server address the update's first request reached; empty until then.
    std::string pinnedAddress_;
    RouteReport route_;
};

}  // namespace lumafort
