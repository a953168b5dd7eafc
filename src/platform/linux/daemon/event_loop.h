// The daemon's single-threaded event loop: the main window's timers, the signals that stand for
// its commands, a wall-clock alarm and watched sockets, with the process asleep in between.
#pragma once

#include <signal.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/console_view.h"

namespace lumafort {

inline constexpr std::size_t kLoopSignalCount = 4;

// The signals the loop takes over: SIGTERM, SIGINT, SIGUSR1 and SIGHUP. While the loop exists they
// are blocked (and at their default action, even if they were ignored, since an ignored signal
// never reaches a signalfd) and read from a signalfd, so a signal is handled as an event between
// two others, never in the middle of one (an update cycle is never cut short).
class EventLoop : public ConsoleViewLoop {
  public:
    struct Handlers {
        std::function<void(WindowTimer)> timer;
        std::function<void(int signalNumber)> signal;
        // The wall-clock alarm rang, or the clock was set (or the machine resumed) while it was
        // set: either way the due time is to be looked at again. Optional.
        std::function<void()> wallClock;
        // A watched descriptor can be read. Optional.
        std::function<void(int fd)> readable;
        // Called after each wake-up, before its events are delivered. Optional.
        std::function<void()> woke;
        // Called after each wake-up's events were delivered, before the loop sleeps again.
        // Optional.
        std::function<void()> settled;
    };

    // Throws std::system_error when the signals cannot be taken over.
    EventLoop();
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Like the window's timers: enabling (again) starts a full period from now; a periodic timer
    // then ticks at fixed steps of its period, and a tick that could not be delivered in time is
    // merged into the next one instead of piling up.
    void SetTimerEnabled(WindowTimer timer, bool enabled) override;
    void StartTimer(WindowTimer timer, std::int64_t delayMs) override;
    // Ends Run once the event being handled returns; later events are not handled.
    void Stop() override;

    // Rings once at `realtimeNs` on CLOCK_REALTIME (nanoseconds since the epoch), at once when
    // that has passed; empty switches it off. A clock set or a resume from suspend while it is
    // set rings it early, so that the caller can work out the due time again.
    void SetWallClockAlarm(std::optional<std::int64_t> realtimeNs);
    // Wakes the loop when `fd` can be read (or has an error to report).
    void Watch(int fd);

    // Delivers events, one at a time, until Stop. Returns at once when Stop came first.
    void Run(const Handlers& handlers);

  private:
    struct Timer {
        bool enabled = false;
        std::int64_t periodNs = 0;
        std::int64_t nextDueNs = 0;
    };

    // Sleeps until a signal comes or the next timer is due (forever when none is enabled).
    void WaitForEvent();
    void DeliverSignals(const Handlers& handlers);
    void DeliverDueTimers(const Handlers& handlers);
    void DeliverWallClock(const Handlers& handlers);
    void DeliverReadable(const Handlers& handlers);

    void RestoreSignals();

    sigset_t previousMask_{};
    std::array<struct sigaction, kLoopSignalCount> previousActions_{};
    int signalFd_ = -1;
    int alarmFd_ = -1;
    bool alarmSet_ = false;
    std::vector<int> watched_;
    // After each wait: which watched descriptors can be read.
    std::vector<bool> readable_;
    std::array<Timer, 4> timers_{};
    bool stopped_ = false;
};

// A kernel clock (CLOCK_MONOTONIC, CLOCK_BOOTTIME, ...) in nanoseconds.
std::int64_t ClockNowNs(clockid_t clock);
// The monotonic clock in nanoseconds.
std::int64_t MonotonicNowNs();
// The wall clock (CLOCK_REALTIME) in nanoseconds since the epoch.
std::int64_t RealtimeNowNs();

// True when SIGTERM or SIGINT has come and waits, blocked, for the loop to read it. A long piece
// of work inside an event (an update against a server that does not answer) asks this to give up
// early, since the loop sees the signal only once the event returns.
bool StopSignalPending();

}  // namespace lumafort
