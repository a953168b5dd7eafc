// The service's own pieces under wine: the loop (requests, timers, the interval's wake-up), the
// view's messages to an event sink, and a transport abandoned by a stop.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/service/event_sink.h"
#include "platform/win32/service/password_line.h"
#include "platform/win32/service/service_loop.h"
#include "platform/win32/service/service_view.h"
#include "platform/win32/wininet_transport.h"
#include "support/test_socket.h"
#include "ui/window_elements.h"

namespace lumafort::test {
namespace {

constexpr HttpResult kOperationCancelled = 12017;

class RecordingSink : public EventSink {
  public:
    void Report(EventKind kind, std::string_view text) override {
        events.emplace_back(kind, std::string(text));
    }
    std::vector<std::pair<EventKind, std::string>> events;
};

TEST(ServiceLoop, DeliversRequestsFromOtherThreadsStopFirstAndEnds) {
    ServiceLoop loop;
    std::vector<ServiceRequest> seen;
    ServiceLoop::Handlers handlers;
    handlers.timer = [](WindowTimer) {};
    handlers.millisecondsToNextUpdate = [] { return std::optional<std::int64_t>(); };
    handlers.request = [&](ServiceRequest request) {
        seen.push_back(request);
        if (request == ServiceRequest::Stop) {
            loop.Stop();
        }
    };
    std::thread poster([&] {
        loop.Post(ServiceRequest::Reload);
        loop.Post(ServiceRequest::NetworkChange);
        loop.Post(ServiceRequest::Stop);
    });
    poster.join();
    loop.Run(handlers);
    // Posted before the loop woke: the stop goes first and nothing after it.
    EXPECT_EQ(seen, std::vector<ServiceRequest>{ServiceRequest::Stop});
}

TEST(ServiceLoop, WakesForShortTimersAndForTheIntervalsUpdateWithoutTicking) {
    ServiceLoop loop;
    std::vector<WindowTimer> fired;
    int intervalAsked = 0;
    ServiceLoop::Handlers handlers;
    handlers.request = [](ServiceRequest) {};
    handlers.millisecondsToNextUpdate = [&]() -> std::optional<std::int64_t> {
        ++intervalAsked;
        // Due at once the first time, then far away.
        return intervalAsked == 1 ? 0 : 3'600'000;
    };
    handlers.timer = [&](WindowTimer timer) {
        fired.push_back(timer);
        if (timer == WindowTimer::UpdateSoon) {
            loop.SetTimerEnabled(WindowTimer::UpdateSoon, false);
        }
        if (fired.size() == 2) {
            loop.Stop();
        }
    };
    loop.SetTimerEnabled(WindowTimer::UpdateTime, true);
    loop.StartTimer(WindowTimer::UpdateSoon, 50);
    loop.Run(handlers);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], WindowTimer::UpdateTime);
    EXPECT_EQ(fired[1], WindowTimer::UpdateSoon);
    // Once per wake-up, not once a second.
    EXPECT_LE(intervalAsked, 3);
}

// The schedule is in local time and the timer in UTC: no wait may outlast a daylight-saving or
// time-zone change by more than an hour.
TEST(ServiceLoop, IntervalTimerWaitsAtMostAnHour) {
    constexpr std::int64_t kHourMs = 3'600'000;
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {-5'000, 0},
        {0, 0},
        {1'500, 1'500},
        {kHourMs - 1, kHourMs - 1},
        {kHourMs, kHourMs},
        {kHourMs + 1, kHourMs},
        {24 * kHourMs, kHourMs},
    };
    for (const auto& [toGoMs, waitMs] : cases) {
        EXPECT_EQ(IntervalTimerWaitMs(toGoMs), waitMs) << toGoMs;
    }
}

// A password typed at a console is stored as the window stores its field: in the system's
// character set (Windows-1252 in the test prefix), never as a look-alike, and under the byte rule
// of every password line.
TEST(ConsolePassword, TypedLineIsStoredInTheSystemsCharacterSet) {
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "the table is for Windows-1252";
    }
    struct Case {
        std::wstring typed;
        bool stored;
        std::string password;
    };
    const Case cases[] = {
        {L"secret\r\n", true, "secret"},
        {L"caf\u00e9 cr\u00e8me\r\n", true, "caf\xe9 cr\xe8me"},
        {L"\u20ac5 \u2026\r\n", true,
         "\x80"
         "5 \x85"},
        {L"no line end", true, "no line end"},
        {L"\r\n", true, ""},
        // Best fit would store "A" and "a"; the window refuses both too.
        {L"\u0100bc\r\n", false, ""},
        {L"x\u0103\r\n", false, ""},
        {L"\u3042\r\n", false, ""},
        {std::wstring(L"a\0b\r\n", 5), false, ""},
        {std::wstring(kMaxPasswordBytes, L'x') + L"\r\n", true,
         std::string(kMaxPasswordBytes, 'x')},
        {std::wstring(kMaxPasswordBytes + 1, L'x') + L"\r\n", false, ""},
    };
    for (const Case& test : cases) {
        std::string password = "left over";
        std::string problem;
        EXPECT_EQ(PasswordFromConsoleLine(test.typed, password, problem), test.stored)
            << test.password;
        EXPECT_EQ(password, test.password);
        EXPECT_EQ(problem.empty(), test.stored) << problem;
    }
    std::string password;
    std::string problem;
    PasswordFromConsoleLine(L"\u3042\r\n", password, problem);
    EXPECT_NE(problem.find("code page 1252"), std::string::npos) << problem;
}

TEST(ServiceView, SendsStatusMessagesAndBoxesToTheSinkByTheirSeverity) {
    RecordingSink sink;
    ServiceView view(stdout, stderr, nullptr, &sink);
    view.StatusMessageAdded("DNS msg ack received at: 12:00:00");
    view.StatusMessageAdded("DNS Server has declined authorization.  Time: 12:00:00");
    EXPECT_EQ(
        view.ShowMessageBox("You have not accepted the changes.\nContinue?", "Confirm", kMbYesNo),
        kIdNo);
    view.StatusMessageAdded(
        "Warning: 100.64.7.7 is shared by your provider, not reachable from "
        "the internet.");
    view.StatusMessageAdded("No IPv6 route to the update server.");
    ASSERT_EQ(sink.events.size(), 5u);
    EXPECT_EQ(sink.events[0].first, EventKind::Information);
    EXPECT_EQ(sink.events[1].first, EventKind::Warning);
    EXPECT_EQ(sink.events[3].first, EventKind::AddressWarning);
    EXPECT_EQ(sink.events[4].first, EventKind::Warning);
    EXPECT_EQ(
        sink.events[2],
        std::make_pair(EventKind::Warning,
                       std::string("Confirm: You have not accepted the changes.\nContinue?")));
}

TEST(WinInetTransport, AbandonedTransportContactsNoServerAgain) {
    SocketLibrary sockets;
    unsigned port = 0;
    const SocketHandle listener = ListenOnLoopback(port);
    WinInetTransport transport("127.0.0.1", port, port);
    transport.Abandon();
    std::string reply = "left over";
    EXPECT_EQ(transport.HttpGetPage("/challenge.php", reply, false), kOperationCancelled);
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(AcceptWithin(listener, 200), kNoSocket);
    CloseSocket(listener);
}

// What Event Viewer does with an event of the source: the program's message table, each message
// filled with the event's text.
TEST(EventMessageTable, ShowsTheStatusMessageItself) {
    const HMODULE program =
        ::LoadLibraryExA(LUMAFORT_DNSD_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << ::GetLastError();
    const std::pair<DWORD, std::string> cases[] = {
        {kStatusMessageId, "DNS Server has declined authorization.  Time: 12:00:00 (100% sure)"},
        {kAddressWarningMessageId,
         "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet."}};
    for (const auto& [id, status] : cases) {
        const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(status.c_str())};
        char text[256] = {};
        const DWORD length = ::FormatMessageA(
            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, program, id, 0, text,
            sizeof text, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
        ASSERT_NE(length, 0u) << id << ": " << ::GetLastError();
        // The message compiler ends each message with a line break.
        EXPECT_EQ(std::string(text, length), status + "\r\n");
    }
    ::FreeLibrary(program);
}

}  // namespace
}  // namespace lumafort::test
