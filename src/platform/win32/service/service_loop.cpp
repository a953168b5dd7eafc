// The service's event loop: one auto-reset event per request kind, a waitable timer at the
// interval's next update (absolute, so it follows the wall clock), and the short window timers
// kept as due times on the tick count.
//
// The schedule is in local time and the timer in UTC: a daylight-saving or time-zone change moves
// the one against the other. The timer is therefore never set more than an hour ahead; at each
// wake the model looks at the local clock again, so an update is at most an hour late.
#include "platform/win32/service/service_loop.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace lumafort {

namespace {

constexpr std::uint64_t kSplashPeriodMs = 10;
constexpr std::uint64_t kInitialUpdatePeriodMs = 1000;
constexpr std::int64_t kFileTimeUnitsPerMs = 10'000;
constexpr std::size_t kIntervalTimerIndex = kServiceRequestCount;
constexpr DWORD kLongestWaitMs = std::numeric_limits<DWORD>::max() - 1;

std::uint64_t PeriodMs(WindowTimer timer) {
    return timer == WindowTimer::Splash ? kSplashPeriodMs : kInitialUpdatePeriodMs;
}

void ThrowLastError(const char* what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

bool Signalled(const UniqueHandle& event) {
    return ::WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace

std::int64_t IntervalTimerWaitMs(std::int64_t toGoMs) {
    return std::clamp<std::int64_t>(toGoMs, 0, kLongestIntervalWaitMs);
}

ServiceLoop::ServiceLoop() {
    for (UniqueHandle& request : requests_) {
        request.reset(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
        if (!request) {
            ThrowLastError("Cannot create the service's events");
        }
    }
    intervalTimer_.reset(::CreateWaitableTimerA(nullptr, FALSE, nullptr));
    if (!intervalTimer_) {
        ThrowLastError("Cannot create the service's timer");
    }
}

void ServiceLoop::Post(ServiceRequest request) {
    ::SetEvent(requests_[static_cast<std::size_t>(request)].get());
}

void ServiceLoop::SetTimerEnabled(WindowTimer timer, bool enabled) {
    if (enabled) {
        return StartTimer(timer, static_cast<std::int64_t>(PeriodMs(timer)));
    }
    timers_[static_cast<std::size_t>(timer)].enabled = false;
}

void ServiceLoop::StartTimer(WindowTimer timer, std::int64_t delayMs) {
    Timer& entry = timers_[static_cast<std::size_t>(timer)];
    entry.enabled = true;
    entry.periodMs = static_cast<std::uint64_t>(delayMs > 0 ? delayMs : 0);
    entry.nextDueMs = ::GetTickCount64() + entry.periodMs;
}

void ServiceLoop::Stop() {
    stopped_ = true;
}

void ServiceLoop::Run(const Handlers& handlers) {
    std::array<HANDLE, kServiceRequestCount + 1> waitables{};
    for (std::size_t i = 0; i < kServiceRequestCount; ++i) {
        waitables[i] = requests_[i].get();
    }
    waitables[kIntervalTimerIndex] = intervalTimer_.get();
    while (!stopped_) {
        ArmIntervalTimer(handlers);
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(waitables.size()),
                                                     waitables.data(), FALSE, WaitMs());
        if (woken == WAIT_OBJECT_0 + kIntervalTimerIndex) {
            handlers.timer(WindowTimer::UpdateTime);
        } else if (woken < WAIT_OBJECT_0 + kServiceRequestCount) {
            DeliverRequests(woken, handlers);
        }
        DeliverDueTimers(handlers);
    }
}

void ServiceLoop::ArmIntervalTimer(const Handlers& handlers) {
    const Timer& updateTime = timers_[static_cast<std::size_t>(WindowTimer::UpdateTime)];
    const std::optional<std::int64_t> toGoMs =
        updateTime.enabled ? handlers.millisecondsToNextUpdate() : std::nullopt;
    if (!toGoMs) {
        ::CancelWaitableTimer(intervalTimer_.get());
        return;
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::int64_t nowUnits = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    // A positive due time is absolute, in UTC: the timer fires when the system clock reaches it.
    LARGE_INTEGER due{};
    due.QuadPart = nowUnits + IntervalTimerWaitMs(*toGoMs) * kFileTimeUnitsPerMs;
    ::SetWaitableTimer(intervalTimer_.get(), &due, 0, nullptr, nullptr, FALSE);
}

DWORD ServiceLoop::WaitMs() const {
    std::uint64_t waitMs = kLongestWaitMs;
    const std::uint64_t now = ::GetTickCount64();
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        const Timer& timer = timers_[i];
        if (!timer.enabled || i == static_cast<std::size_t>(WindowTimer::UpdateTime)) {
            continue;
        }
        const std::uint64_t toGo = timer.nextDueMs > now ? timer.nextDueMs - now : 0;
        waitMs = toGo < waitMs ? toGo : waitMs;
    }
    return waitMs == kLongestWaitMs ? INFINITE : static_cast<DWORD>(waitMs);
}

void ServiceLoop::DeliverRequests(DWORD woken, const Handlers& handlers) {
    const std::size_t first = woken - WAIT_OBJECT_0;
    // The wait reports the lowest signalled request and resets it; a stop that came meanwhile
    // goes before the others.
    if (first == static_cast<std::size_t>(ServiceRequest::Stop) ||
        Signalled(requests_[static_cast<std::size_t>(ServiceRequest::Stop)])) {
        handlers.request(ServiceRequest::Stop);
        return;
    }
    handlers.request(static_cast<ServiceRequest>(first));
    for (std::size_t i = first + 1; i < kServiceRequestCount && !stopped_; ++i) {
        if (Signalled(requests_[i])) {
            handlers.request(static_cast<ServiceRequest>(i));
        }
    }
}

void ServiceLoop::DeliverDueTimers(const Handlers& handlers) {
    for (std::size_t i = 0; i < timers_.size() && !stopped_; ++i) {
        Timer& timer = timers_[i];
        const std::uint64_t now = ::GetTickCount64();
        if (!timer.enabled || i == static_cast<std::size_t>(WindowTimer::UpdateTime) ||
            timer.nextDueMs > now) {
            continue;
        }
        timer.nextDueMs += timer.periodMs;
        if (timer.nextDueMs <= now) {
            timer.nextDueMs = now + timer.periodMs;
        }
        handlers.timer(static_cast<WindowTimer>(i));
    }
}

}  // namespace lumafort
