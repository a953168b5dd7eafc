// The console view: whole status messages on standard output, message boxes on standard error
// with the safe answer, control characters made visible, timers and the end passed to the loop.
#include "app/console_view.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "ui/status_log.h"

namespace lumafort {
namespace {

// A stream whose contents the test reads back: a temporary file, which both services' C
// libraries have (the test runs on both).
class MemoryStream {
  public:
    MemoryStream() : stream_(std::tmpfile()) {}
    ~MemoryStream() { std::fclose(stream_); }
    std::FILE* get() { return stream_; }
    // What was written; the view flushes every line itself.
    std::string Text() const {
        // ftell gives the write position, which is the text's length because the view only
        // appends; a failed ftell returns -1, which leaves the string empty.
        const long end = std::ftell(stream_);
        std::string text(end > 0 ? static_cast<std::size_t>(end) : 0, '\0');
        std::rewind(stream_);
        text.resize(std::fread(text.data(), 1, text.size(), stream_));
        // Returning to the end makes later writes by the view append after what was read, so Text
        // can be called again in the same test.
        std::fseek(stream_, 0, SEEK_END);
        return text;
    }

  private:
    std::FILE* stream_;
};

// Records each timer switch as a pair in call order; StartTimer counts as enabling and its
// duration is ignored, and Stop only sets a flag.
class RecordingLoop : public ConsoleViewLoop {
  public:
    void SetTimerEnabled(WindowTimer timer, bool enabled) override {
        calls.emplace_back(timer, enabled);
    }
    void StartTimer(WindowTimer timer, std::int64_t) override { calls.emplace_back(timer, true); }
    void Stop() override { stopped = true; }

    std::vector<std::pair<WindowTimer, bool>> calls;
    bool stopped = false;
};

// Three messages go through StatusLog: one long and two identical. The view writes each one as
// given with one line feed, without wrapping or dropping the repeat, and writes nothing on
// standard error.
TEST(ConsoleView, WritesEveryStatusMessageWholeOnItsOwnLine) {
    MemoryStream out;
    MemoryStream err;
    ConsoleView view(out.get(), err.get());
    StatusLog log(view);
    const std::string longMessage =
        "DNS Server reported an error while processing challenge.  Time: 12/31/24 11:59:59 pm";
    log.AddStatusMessage(longMessage);
    log.AddStatusMessage("Settings successfully loaded from registry.");
    log.AddStatusMessage("Settings successfully loaded from registry.");
    EXPECT_EQ(out.Text(), longMessage +
                              "\nSettings successfully loaded from registry."
                              "\nSettings successfully loaded from registry.\n");
    EXPECT_EQ(log.StatusMessages().size(), 3u) << "nothing was wrapped";
    EXPECT_EQ(err.Text(), "");
}

TEST(ConsoleView, StatusOutputCanBeTurnedOff) {
    MemoryStream out;
    MemoryStream err;
    ConsoleView view(out.get(), err.get());
    // With status output off, StatusMessageAdded writes nothing on standard output.
    view.SetStatusOutput(false);
    view.StatusMessageAdded("quiet");
    EXPECT_EQ(out.Text(), "");
}

// Each case pairs a server text with what PrintableText shows. C0 bytes, DEL and 0x80 to 0x9F
// become \xNN escapes, so tab is \x09 and line feed \x0a. Other bytes above 0x7F are read as
// Latin-1 and written as two-byte UTF-8, so 0xE9 becomes C3 A9. Printable ASCII is kept.
TEST(ConsoleView, ShowsControlCharactersOfTheServersTextsAsEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"Hostname a\x1b[2Jb has\tbeen\x7f", "Hostname a\\x1b[2Jb has\\x09been\\x7f"},
        {"line\nbreak", "line\\x0abreak"},
        {"csi\x9b"
         "2J osc\x9d"
         "0;t\x9c nel\x85 \x80\x9f",
         "csi\\x9b2J osc\\x9d0;t\\x9c nel\\x85 \\x80\\x9f"},
        {"caf\xe9 \xa0\xa9\xff", "caf\xc3\xa9 \xc2\xa0\xc2\xa9\xc3\xbf"},
        {"plain ~ text", "plain ~ text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown) << c.text;
    }
    // With the second argument true, this line feed is shown as a space instead of an escape.
    EXPECT_EQ(PrintableText("line\nbreak", true), "line break");
}

// True when `text` is well-formed UTF-8 without C0 or C1 control characters (U+0000 to U+001F,
// U+007F to U+009F), as the C library's own decoder reads it.
bool IsPrintableUtf8(const std::string& text) {
    std::mbstate_t state{};
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const auto left = static_cast<std::size_t>(end - next);
        wchar_t code = 0;
        // mbrtowc returns 0 for a null character, (size_t)-1 for an invalid sequence and
        // (size_t)-2 for an incomplete one. Both error values exceed `left`, so one comparison
        // rejects them.
        const std::size_t length = std::mbrtowc(&code, next, left, &state);
        if (length == 0 || length > left || code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
            return false;
        }
        next += length;
    }
    return true;
}

TEST(ConsoleView, WritesEverySingleByteTextAsPrintableUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "the check is the C library's UTF-8 locale, which msvcrt does not have";
#endif
    // Every byte from 1 to 255 goes through PrintableText at once, so any byte kept raw that is
    // invalid UTF-8 or a control character fails the check.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const std::string shown = PrintableText(everyByte);
    // The check uses the C library's UTF-8 decoder, so LC_CTYPE is switched to C.UTF-8 only around
    // it and set back to C before the expectation is reported.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const bool printable = IsPrintableUtf8(shown);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_TRUE(printable) << shown;
}

// Whatever the icon, the view answers No to a yes-no box and OK otherwise. It writes the caption,
// a colon and the text on standard error, with the text's line feed turned into a space.
TEST(ConsoleView, AnswersMessageBoxesWithTheSafeChoiceOnStandardError) {
    struct Case {
        unsigned style;
        int answer;
    };
    const Case cases[] = {
        {kMbYesNo, kIdNo},
        {kMbYesNo | kMbIconExclamation, kIdNo},
        {kMbOk, kIdOk},
        {kMbOk | kMbIconStop, kIdOk},
    };
    // Each case gets fresh streams so that err holds only one box's text.
    for (const Case& c : cases) {
        MemoryStream out;
        MemoryStream err;
        ConsoleView view(out.get(), err.get());
        EXPECT_EQ(view.ShowMessageBox("You have not accepted the changes.\nContinue?",
                                      "Changes not accepted", c.style),
                  c.answer)
            << c.style;
        EXPECT_EQ(err.Text(),
                  "Changes not accepted: You have not accepted the changes. Continue?\n");
        EXPECT_EQ(out.Text(), "");
    }
}

// A yes-no box with an exclamation icon and a plain OK box leave the count at zero; the stop icon
// raises it to one.
TEST(ConsoleView, CountsErrorAndStopBoxesOnly) {
    MemoryStream out;
    MemoryStream err;
    ConsoleView view(out.get(), err.get());
    view.ShowMessageBox("question", "caption", kMbYesNo | kMbIconExclamation);
    view.ShowMessageBox("plain", "caption", kMbOk);
    EXPECT_EQ(view.ErrorBoxesShown(), 0);
    view.ShowMessageBox("Invalid data type for 'Key'.", "Lumafort Dynamic DNS Service",
                        kMbIconStop);
    EXPECT_EQ(view.ErrorBoxesShown(), 1);
}

// A view given a loop forwards each timer switch unchanged and in order. EndProgram both marks the
// end as requested and calls the loop's Stop.
TEST(ConsoleView, PassesTimersAndTheEndToItsLoop) {
    MemoryStream out;
    MemoryStream err;
    RecordingLoop loop;
    ConsoleView view(out.get(), err.get(), &loop);
    view.SetTimerEnabled(WindowTimer::UpdateTime, true);
    view.SetTimerEnabled(WindowTimer::InitialUpdate, false);
    EXPECT_FALSE(view.EndRequested());
    view.EndProgram();
    EXPECT_TRUE(view.EndRequested());
    EXPECT_TRUE(loop.stopped);
    const std::vector<std::pair<WindowTimer, bool>> expected = {
        {WindowTimer::UpdateTime, true}, {WindowTimer::InitialUpdate, false}};
    EXPECT_EQ(loop.calls, expected);
}

// With countdown forwarding off, the UpdateTime switch never reaches the loop, while InitialUpdate
// still does.
TEST(ConsoleView, KeepsTheCountdownTimerFromTheLoopWhenAskedTo) {
    MemoryStream out;
    MemoryStream err;
    RecordingLoop loop;
    ConsoleView view(out.get(), err.get(), &loop);
    view.SetCountdownTimerForwarded(false);
    view.SetTimerEnabled(WindowTimer::UpdateTime, true);
    view.SetTimerEnabled(WindowTimer::InitialUpdate, true);
    const std::vector<std::pair<WindowTimer, bool>> expected = {{WindowTimer::InitialUpdate, true}};
    EXPECT_EQ(loop.calls, expected);
}

}  // namespace
}  // namespace lumafort
