// The heartbeat's pinger on Windows: one GET at a time through WinInet (HTTP or HTTPS, the
// system's certificate store and proxy settings) on a thread of its own, bounded to
// kHeartbeatTimeoutMs in all by closing its root handle when the bound passes. The update and the
// message loop never wait for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/heartbeat.h"

namespace lumafort {

inline constexpr const char* kHeartbeatFailedText = "The heartbeat ping failed: ";

class WinInetHeartbeatPinger : public HeartbeatPinger {
  public:
    // `tell` gets the one status line of a failed ping, on the pinger's thread.
    explicit WinInetHeartbeatPinger(std::function<void(const std::string& line)> tell);
    // Closes an outstanding ping's handle and waits a moment for its thread; one still held up
    // after that is left to end with the process.
    ~WinInetHeartbeatPinger() override;
    WinInetHeartbeatPinger(const WinInetHeartbeatPinger&) = delete;
    WinInetHeartbeatPinger& operator=(const WinInetHeartbeatPinger&) = delete;

    bool StartPing(const std::string& url) override;
    bool LastPingFailed() const override;

    // Waits until no ping is outstanding (at most the ping's own bound): --once lets its last
    // ping go out before it ends.
    void WaitForPing();

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace lumafort
