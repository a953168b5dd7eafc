// The service's single-threaded event loop: the hidden window's timers, the interval's next
// update, and the requests other threads post (stop, reload, resume, network change), with the
// thread asleep in between. Nothing ticks: the loop sleeps until the next due time or request.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/console_view.h"
#include "platform/win32/gdi_handles.h"

namespace lumafort {

enum class ServiceRequest { Stop, Reload, Resume, NetworkChange };
inline constexpr std::size_t kServiceRequestCount = 4;

// The interval timer is never set further ahead than this: the schedule is in local time, the
// timer in UTC, and a daylight-saving or time-zone change between them is seen at the next wake.
inline constexpr std::int64_t kLongestIntervalWaitMs = 60 * 60 * 1000;

// How long the interval timer waits for an update `toGoMs` away (zero or less: due now).
std::int64_t IntervalTimerWaitMs(std::int64_t toGoMs);

class ServiceLoop : public ConsoleViewLoop {
  public:
    struct Handlers {
        // A timer of the window came due; for UpdateTime, the interval's next update.
        std::function<void(WindowTimer)> timer;
        std::function<void(ServiceRequest)> request;
        // How long until the interval's next update (the model's MillisecondsToNextUpdate).
        std::function<std::optional<std::int64_t>()> millisecondsToNextUpdate;
    };

    // Throws std::system_error when its events cannot be created.
    ServiceLoop();
    ServiceLoop(const ServiceLoop&) = delete;
    ServiceLoop& operator=(const ServiceLoop&) = delete;

    // From any thread; requests of one kind that come before the loop takes them are one.
    void Post(ServiceRequest request);

    // The window's timers. UpdateTime is not a one-second tick here: while it is enabled the loop
    // sleeps until the interval's next update is due, on the wall clock (a clock set forward
    // brings it on, as it does the window's countdown).
    void SetTimerEnabled(WindowTimer timer, bool enabled) override;
    void StartTimer(WindowTimer timer, std::int64_t delayMs) override;
    // Ends Run once the event being handled returns.
    void Stop() override;

    // Delivers events, one at a time, until Stop or a Stop request (which is delivered first).
    void Run(const Handlers& handlers);

  private:
    struct Timer {
        bool enabled = false;
        std::uint64_t periodMs = 0;
        std::uint64_t nextDueMs = 0;
    };

    void ArmIntervalTimer(const Handlers& handlers);
    DWORD WaitMs() const;
    void DeliverRequests(DWORD woken, const Handlers& handlers);
    void DeliverDueTimers(const Handlers& handlers);

    std::array<UniqueHandle, kServiceRequestCount> requests_;
    UniqueHandle intervalTimer_;
    std::array<Timer, 4> timers_{};
    bool stopped_ = false;
};

}  // namespace lumafort
