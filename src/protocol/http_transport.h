// The HTTP seam: one GET of a page of the update server. Each platform implements it (WinInet on
// Windows, libcurl on Linux); tests use canned transports and servers on loopback.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/update_route.h"

namespace lumafort {

// Where a transport sends its requests: one host, its port (0 for the HTTP default, 80) and the
// alternative port.
struct UpdateServerAddress {
    std::string host;
    unsigned port = 0;
    unsigned alternativePort = 0;

    unsigned PortFor(bool useAlternativePort) const {
        return useAlternativePort ? alternativePort : port;
    }
};

// 0: status 200 and the whole body read; otherwise the HTTP status when it is not 200, or the
// platform's error number (WinInet's numbers, also on Linux) of the failing step.
using HttpResult = std::uint32_t;

// The bounds of one request, the same on every platform, so that an update that hangs at a
// server holds the window (and the end of a session) equally long everywhere: connecting; a
// pause in sending or receiving; the whole request with its redirects.
inline constexpr long kRequestConnectTimeoutMs = 60'000;
inline constexpr long kRequestIdleTimeoutMs = 30'000;
inline constexpr long kRequestTotalTimeoutMs = 120'000;

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;

    // GETs `object` (path and query, sent unescaped) from the update server, on the alternative
    // port when asked. `reply` is emptied first and then holds the body, or what was read of it
    // before a failure.
    virtual HttpResult HttpGetPage(const std::string& object, std::string& reply,
                                   bool useAlternativePort) = 0;

    // An update begins: its requests follow `preference`, and all go to the server address that
    // the first one reached. A transport that cannot choose ignores what it cannot.
    virtual void BeginUpdate(const RoutePreference& preference) { static_cast<void>(preference); }
    // What the last request of the update learnt of its way (or why it went nowhere); fields the
    // platform cannot tell stay empty.
    virtual RouteReport LastRoute() const { return {}; }
};

}  // namespace lumafort
