// The HTTP seam on Windows: one GET through WinInet, from opening the root handle to closing it.
#pragma once

#include <mutex>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

struct WinInetTransportOptions {
    // 0 leaves WinInet's own receive time-out in force, as the program does. Tests set a short
    // one so that a server that never answers ends the request quickly.
    unsigned long receiveTimeoutMs = 0;
};

// GETs pages of one server. `port` 0 is the HTTP default port 80. Proxy settings are the
// system's (INTERNET_OPEN_TYPE_PRECONFIG). Redirects are followed here, at most ten, each on a
// connection of its own.
class WinInetTransport : public HttpTransport {
  public:
    WinInetTransport(std::string host, unsigned port, unsigned alternativePort,
                     WinInetTransportOptions options = {});

    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override;

    // Gives up the request in progress, and every later one, from another thread (a service's
    // stop): closing the root handle makes WinInet end what waits on it with
    // ERROR_INTERNET_OPERATION_CANCELLED. Only a process about to end calls this.
    void Abandon();

  private:
    // The root handle of the request in progress is kept here, so that Abandon can close it.
    void* OpenRoot();
    void CloseRoot(void* root);
    bool Abandoned();

    UpdateServerAddress server_;
    WinInetTransportOptions options_;
    std::mutex rootMutex_;
    void* currentRoot_ = nullptr;
    bool abandoned_ = false;
};

}  // namespace lumafort
