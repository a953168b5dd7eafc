// The heartbeat's pinger on Linux: one GET at a time with libcurl on a thread of its own, over
// HTTP or HTTPS (the system's CA store), bounded to kHeartbeatTimeoutMs in all. The update and
// the event loop never wait for it; a stop aborts it at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ui/heartbeat.h"

namespace lumafort {

inline constexpr const char* kHeartbeatFailedText = "The heartbeat ping failed: ";

class CurlHeartbeatPinger : public HeartbeatPinger {
  public:
    // `tell` gets the one status line of a failed ping, on the pinger's thread.
    explicit CurlHeartbeatPinger(std::function<void(const std::string& line)> tell);
    // Aborts an outstanding ping and waits for its thread, which ends within milliseconds.
    ~CurlHeartbeatPinger() override;
    CurlHeartbeatPinger(const CurlHeartbeatPinger&) = delete;
    CurlHeartbeatPinger& operator=(const CurlHeartbeatPinger&) = delete;

    bool StartPing(const std::string& url) override;
    bool LastPingFailed() const override { return lastFailed_; }

    // Waits until no ping is outstanding (at most the ping's own bound): a program about to end
    // (--once) lets its last ping go out first.
    void WaitForPing();

  private:
    void Ping(const std::string& url);
    void Abort();

    std::function<void(const std::string&)> tell_;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool busy_ = false;
    // The multi handle of the ping in progress, for curl_multi_wakeup; null between pings.
    void* multi_ = nullptr;
    std::atomic<bool> aborting_{false};
    std::atomic<bool> lastFailed_{false};
    std::thread thread_;
};

}  // namespace lumafort
