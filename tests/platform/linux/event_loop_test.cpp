// The daemon's event loop: signals and timers delivered one at a time until Stop.
#include "platform/linux/daemon/event_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace lumafort {
namespace {

// The loop is constructed before the raises, so SIGUSR1 and SIGHUP, whose default action ends the
// process, are held for Run instead. The received signals are sorted because their delivery order
// is not fixed.
TEST(EventLoop, DeliversASignalThatCameBeforeRunAndStopsWhenAsked) {
    EventLoop loop;
    raise(SIGUSR1);
    raise(SIGHUP);
    std::vector<int> signals;
    EventLoop::Handlers handlers;
    // No timer is enabled, so any tick is a failure.
    handlers.timer = [](WindowTimer) { FAIL() << "no timer is enabled"; };
    handlers.signal = [&](int signalNumber) {
        signals.push_back(signalNumber);
        // Stopping after the second signal makes Run return once both have been handled.
        if (signals.size() == 2) {
            loop.Stop();
        }
    };
    loop.Run(handlers);
    std::sort(signals.begin(), signals.end());
    std::vector<int> expected = {SIGHUP, SIGUSR1};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(signals, expected);
}

// Only Splash stays enabled, because UpdateTime is switched off again before Run. The SIGUSR1
// raised right after Stop must not reach the handler.
TEST(EventLoop, ATimerTicksUntilItIsSwitchedOffAndNoEventFollowsStop) {
    EventLoop loop;
    loop.SetTimerEnabled(WindowTimer::Splash, true);
    loop.SetTimerEnabled(WindowTimer::UpdateTime, true);
    loop.SetTimerEnabled(WindowTimer::UpdateTime, false);
    int ticks = 0;
    EventLoop::Handlers handlers;
    handlers.timer = [&](WindowTimer timer) {
        EXPECT_EQ(timer, WindowTimer::Splash);
        if (++ticks == 3) {
            loop.Stop();
            raise(SIGUSR1);
        }
    };
    handlers.signal = [](int) { FAIL() << "the loop had stopped"; };
    loop.Run(handlers);
    EXPECT_EQ(ticks, 3);
}

// Stop before Run makes Run return without calling any handler, even with a timer enabled.
TEST(EventLoop, RunReturnsAtOnceAfterAnEarlyStop) {
    EventLoop loop;
    loop.SetTimerEnabled(WindowTimer::Splash, true);
    loop.Stop();
    EventLoop::Handlers handlers;
    handlers.timer = [](WindowTimer) { FAIL(); };
    handlers.signal = [](int) { FAIL(); };
    loop.Run(handlers);
}

// A signal set to SIG_IGN before the loop is still delivered while the loop exists, and the ignore
// setting is restored once the loop is destroyed.
TEST(EventLoop, TakesASignalThatWasIgnoredAndLeavesItIgnoredAfterwards) {
    const auto previous = signal(SIGUSR1, SIG_IGN);
    int delivered = 0;
    {
        EventLoop loop;
        raise(SIGUSR1);
        EventLoop::Handlers handlers;
        handlers.timer = [](WindowTimer) {};
        handlers.signal = [&](int signalNumber) {
            EXPECT_EQ(signalNumber, SIGUSR1);
            ++delivered;
            loop.Stop();
        };
        loop.Run(handlers);
    }
    EXPECT_EQ(delivered, 1);
    // signal returns the setting it replaces, so this both checks that SIG_IGN came back and puts
    // back what the test found.
    EXPECT_EQ(signal(SIGUSR1, previous), SIG_IGN);
}

// Constructing and destroying a loop must leave the blocked state of its four signals as it was.
TEST(EventLoop, GivesTheSignalsBackWhenItEnds) {
    sigset_t before;
    sigprocmask(SIG_SETMASK, nullptr, &before);
    { EventLoop loop; }
    sigset_t after;
    sigprocmask(SIG_SETMASK, nullptr, &after);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGUSR1, SIGHUP}) {
        EXPECT_EQ(sigismember(&after, signalNumber), sigismember(&before, signalNumber));
    }
}

// StopSignalPending is false while only SIGUSR1 waits, true once SIGTERM or SIGINT has been
// raised, and false again after Run has read it. Each stop signal gets a fresh loop.
TEST(EventLoop, AStopSignalIsSeenAsPendingUntilTheLoopReadsIt) {
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        EventLoop loop;
        raise(SIGUSR1);
        EXPECT_FALSE(StopSignalPending()) << stopSignal;
        raise(stopSignal);
        EXPECT_TRUE(StopSignalPending()) << stopSignal;
        std::vector<int> signals;
        EventLoop::Handlers handlers;
        handlers.timer = [](WindowTimer) {};
        handlers.signal = [&](int signalNumber) {
            signals.push_back(signalNumber);
            if (signals.size() == 2) {
                loop.Stop();
            }
        };
        loop.Run(handlers);
        std::sort(signals.begin(), signals.end());
        std::vector<int> expected = {SIGUSR1, stopSignal};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(signals, expected);
        EXPECT_FALSE(StopSignalPending()) << stopSignal;
    }
}

TEST(EventLoop, TheWallClockAlarmRingsOnceAtItsTimeAndNotWhenSwitchedOff) {
    // 200,000,000 ns, 200 ms ahead.
    constexpr std::int64_t kAheadNs = 200'000'000;
    EventLoop loop;
    loop.SetWallClockAlarm(RealtimeNowNs() + kAheadNs);
    // Setting nullopt cancels the earlier alarm; the later call arms it anew.
    loop.SetWallClockAlarm(std::nullopt);
    loop.SetTimerEnabled(WindowTimer::InitialUpdate, true);  // ends the test after a second
    const std::int64_t armedAt = RealtimeNowNs();
    loop.SetWallClockAlarm(armedAt + kAheadNs);
    std::vector<std::int64_t> rings;
    int wakes = 0;
    EventLoop::Handlers handlers;
    handlers.timer = [&](WindowTimer) { loop.Stop(); };
    handlers.signal = [](int) {};
    handlers.wallClock = [&] { rings.push_back(RealtimeNowNs()); };
    handlers.settled = [&] { ++wakes; };
    loop.Run(handlers);
    ASSERT_EQ(rings.size(), 1u) << "rings once, until it is set again";
    // The alarm never rings before its set time.
    EXPECT_GE(rings[0], armedAt + kAheadNs);
    EXPECT_GE(wakes, 1);

    // A time already past rings at once.
    loop.SetWallClockAlarm(RealtimeNowNs() - kAheadNs);
    handlers.wallClock = [&] { loop.Stop(); };
    handlers.timer = [](WindowTimer) { FAIL() << "the alarm rings first"; };
    loop.SetTimerEnabled(WindowTimer::InitialUpdate, true);
    loop.Run(handlers);
}

// A watched pipe end is reported once a byte is waiting. The handler reads the byte so the end is
// no longer readable, then stops the loop.
TEST(EventLoop, AWatchedDescriptorIsDeliveredWhenItCanBeRead) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EventLoop loop;
    loop.Watch(ends[0]);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    std::vector<int> readable;
    EventLoop::Handlers handlers;
    handlers.timer = [](WindowTimer) {};
    handlers.signal = [](int) {};
    handlers.readable = [&](int fd) {
        readable.push_back(fd);
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        loop.Stop();
    };
    loop.Run(handlers);
    EXPECT_EQ(readable, std::vector<int>{ends[0]});
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace lumafort
