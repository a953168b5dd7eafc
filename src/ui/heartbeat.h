// The heartbeat: after each acknowledged update one GET of the stored "HeartbeatUrl", and after a
// failure worth telling (the second in a row, as for a notification) one GET of that URL with
// "/fail" appended, so that a monitoring service (healthchecks.io, an Uptime Kuma push monitor)
// raises the alarm when the pings stop or fail. The pings carry nothing of ours but the URL the
// user stored.
#pragma once

#include <string>

#include "ui/state_record.h"

namespace lumafort {

// The bound on one ping, connection and answer together.
inline constexpr long kHeartbeatTimeoutMs = 10'000;
inline constexpr const char* kHeartbeatFailSuffix = "/fail";

// The platform's pinger: one GET at a time, in the background, never holding up the caller.
class HeartbeatPinger {
  public:
    virtual ~HeartbeatPinger() = default;

    // Starts a GET of `url`; false, starting nothing, while an earlier one is still outstanding.
    virtual bool StartPing(const std::string& url) = 0;
    // The last ping that ended failed (it was told on the status output when it did).
    virtual bool LastPingFailed() const = 0;
};

// Why `url` cannot be a heartbeat URL; empty when it can (http:// or https://, printable, within
// kMaxHeartbeatUrlBytes). An empty URL is none: it switches the heartbeat off.
std::string HeartbeatUrlProblem(const std::string& url);

// The URL of the failure ping: "/fail" appended to the URL's path, before any query, so that a
// push URL with a query (an Uptime Kuma push monitor's) is not taken for a success.
std::string HeartbeatFailUrl(const std::string& url);

// Which ping an update calls for.
class Heartbeat {
  public:
    explicit Heartbeat(HeartbeatPinger& pinger) : pinger_(pinger) {}

    // An update cycle ended; `record` is the state it left. A failed success ping needs no retry
    // of its own (the next acknowledged update pings again); a failed or skipped "/fail" ping is
    // sent again after the next failed update.
    void CycleFinished(const std::string& url, const StateRecord& record, bool acknowledged);

  private:
    HeartbeatPinger& pinger_;
    bool failPingOwed_ = false;
    bool lastStartedWasFail_ = false;
};

}  // namespace lumafort
