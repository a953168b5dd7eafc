// The daemon's event loop: timers kept as monotonic due times, signals read from a signalfd, a
// wall-clock alarm on a timerfd, and poll sleeping until whichever comes first.
#include "platform/linux/daemon/event_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <iterator>
#include <system_error>

namespace lumafort {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr int kHandledSignals[kLoopSignalCount] = {SIGTERM, SIGINT, SIGUSR1, SIGHUP};

// The window's timer periods.
constexpr std::int64_t kSplashPeriodNs = 10 * kNsPerMs;
constexpr std::int64_t kInitialUpdatePeriodNs = 1000 * kNsPerMs;
constexpr std::int64_t kUpdateTimePeriodNs = 1000 * kNsPerMs;

std::int64_t PeriodNs(WindowTimer timer) {
    switch (timer) {
        case WindowTimer::Splash:
            return kSplashPeriodNs;
        case WindowTimer::InitialUpdate:
            return kInitialUpdatePeriodNs;
        case WindowTimer::UpdateTime:
        case WindowTimer::UpdateSoon:
            return kUpdateTimePeriodNs;
    }
    return kUpdateTimePeriodNs;
}

sigset_t HandledSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : kHandledSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

// Milliseconds for poll, rounded up so that the loop never wakes before a timer is due.
int PollTimeoutMs(std::int64_t waitNs) {
    if (waitNs <= 0) {
        return 0;
    }
    const std::int64_t ms = (waitNs + kNsPerMs - 1) / kNsPerMs;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

std::int64_t ClockNowNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

std::int64_t MonotonicNowNs() {
    return ClockNowNs(CLOCK_MONOTONIC);
}

std::int64_t RealtimeNowNs() {
    return ClockNowNs(CLOCK_REALTIME);
}

bool StopSignalPending() {
    sigset_t pending;
    return sigpending(&pending) == 0 &&
           (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1);
}

EventLoop::EventLoop() {
    // A shell ignores SIGINT for its background jobs, and nohup SIGHUP; the loop wants them.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], &standard, &previousActions_[i]);
    }
    const sigset_t set = HandledSignalSet();
    if (sigprocmask(SIG_BLOCK, &set, &previousMask_) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot block the signals");
    }
    signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd_ < 0) {
        const int error = errno;
        RestoreSignals();
        throw std::system_error(error, std::generic_category(), "Cannot read the signals");
    }
    alarmFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (alarmFd_ < 0) {
        const int error = errno;
        close(signalFd_);
        RestoreSignals();
        throw std::system_error(error, std::generic_category(), "Cannot set a wall-clock alarm");
    }
}

EventLoop::~EventLoop() {
    // Signals that came after the last event are dropped rather than left to their default
    // action once unblocked.
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    close(signalFd_);
    close(alarmFd_);
    RestoreSignals();
}

void EventLoop::RestoreSignals() {
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], &previousActions_[i], nullptr);
    }
}

void EventLoop::SetTimerEnabled(WindowTimer timer, bool enabled) {
    Timer& entry = timers_[static_cast<int>(timer)];
    entry.enabled = enabled;
    if (enabled) {
        entry.periodNs = PeriodNs(timer);
        entry.nextDueNs = MonotonicNowNs() + entry.periodNs;
    }
}

void EventLoop::StartTimer(WindowTimer timer, std::int64_t delayMs) {
    Timer& entry = timers_[static_cast<int>(timer)];
    entry.enabled = true;
    entry.periodNs = (delayMs > 0 ? delayMs : 0) * kNsPerMs;
    entry.nextDueNs = MonotonicNowNs() + entry.periodNs;
}

void EventLoop::Stop() {
    stopped_ = true;
}

void EventLoop::SetWallClockAlarm(std::optional<std::int64_t> realtimeNs) {
    itimerspec when{};
    alarmSet_ = realtimeNs.has_value();
    if (alarmSet_) {
        // Zero would disarm the timer: a time long past rings at once instead.
        const std::int64_t at = *realtimeNs > 0 ? *realtimeNs : 1;
        when.it_value.tv_sec = static_cast<time_t>(at / kNsPerSecond);
        when.it_value.tv_nsec = static_cast<long>(at % kNsPerSecond);
    }
    if (timerfd_settime(alarmFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) !=
            0 &&
        alarmSet_) {
        // Cannot happen with a valid time; should it, the loop polls the alarm instead of
        // sleeping past it.
        when.it_value.tv_sec = 1;
        when.it_value.tv_nsec = 0;
        timerfd_settime(alarmFd_, 0, &when, nullptr);
    }
}

void EventLoop::Watch(int fd) {
    watched_.push_back(fd);
    readable_.push_back(false);
}

void EventLoop::Run(const Handlers& handlers) {
    while (!stopped_) {
        WaitForEvent();
        if (handlers.woke) {
            handlers.woke();
        }
        DeliverSignals(handlers);
        DeliverWallClock(handlers);
        DeliverReadable(handlers);
        DeliverDueTimers(handlers);
        if (!stopped_ && handlers.settled) {
            handlers.settled();
        }
    }
}

void EventLoop::WaitForEvent() {
    std::int64_t waitNs = -1;
    const std::int64_t now = MonotonicNowNs();
    for (const Timer& timer : timers_) {
        if (timer.enabled && (waitNs < 0 || timer.nextDueNs - now < waitNs)) {
            waitNs = timer.nextDueNs - now > 0 ? timer.nextDueNs - now : 0;
        }
    }
    std::vector<pollfd> fds = {{signalFd_, POLLIN, 0}, {alarmFd_, POLLIN, 0}};
    for (const int fd : watched_) {
        fds.push_back({fd, POLLIN, 0});
    }
    // An interrupted wait (EINTR, from a signal the loop does not take) is simply a short one.
    const int ready = poll(fds.data(), fds.size(), waitNs < 0 ? -1 : PollTimeoutMs(waitNs));
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        readable_[i] = ready > 0 && fds[i + 2].revents != 0;
    }
}

void EventLoop::DeliverWallClock(const Handlers& handlers) {
    std::uint64_t expirations = 0;
    // ECANCELED: the clock was set, or the machine resumed, while the alarm was set.
    const bool rang = read(alarmFd_, &expirations, sizeof expirations) > 0 || errno == ECANCELED;
    if (rang && !stopped_ && handlers.wallClock) {
        handlers.wallClock();
    }
}

void EventLoop::DeliverReadable(const Handlers& handlers) {
    for (std::size_t i = 0; i < watched_.size() && !stopped_; ++i) {
        if (readable_[i] && handlers.readable) {
            handlers.readable(watched_[i]);
        }
    }
}

void EventLoop::DeliverSignals(const Handlers& handlers) {
    signalfd_siginfo info{};
    while (!stopped_ && read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        handlers.signal(static_cast<int>(info.ssi_signo));
    }
}

void EventLoop::DeliverDueTimers(const Handlers& handlers) {
    for (int index = 0; index < static_cast<int>(timers_.size()) && !stopped_; ++index) {
        Timer& timer = timers_[index];
        const std::int64_t now = MonotonicNowNs();
        if (!timer.enabled || timer.nextDueNs > now) {
            continue;
        }
        const auto which = static_cast<WindowTimer>(index);
        timer.nextDueNs += timer.periodNs;
        if (timer.nextDueNs <= now) {
            timer.nextDueNs = now + timer.periodNs;
        }
        handlers.timer(which);
    }
}

}  // namespace lumafort
