// The console view: whole status messages on standard output, message boxes on standard error
// with the safe answer, control characters made visible, timers and the end passed to the loop.
#include "platform/linux/daemon/console_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ui/status_log.h"

namespace lumafort {
namespace {

// A stream whose contents the test reads back.
class MemoryStream {
  public:
    // buffer_ and size_ are declared before stream_ and are therefore set before open_memstream
    // takes their addresses; the stream updates both on every flush.
    MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        // The stream is closed before its buffer is freed, because the stream may still write into
        // that buffer until it is closed.
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* get() { return stream_; }
    // What was written; the view flushes every line itself.
    std::string Text() const { return std::string(buffer_, size_); }

  private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// Records every timer change in call order and whether Stop was called.
class RecordingLoop : public ConsoleViewLoop {
  public:
    void SetTimerEnabled(WindowTimer timer, bool enabled) override {
        calls.emplace_back(timer, enabled);
    }
    void Stop() override { stopped = true; }

    std::vector<std::pair<WindowTimer, bool>> calls;
    bool stopped = false;
};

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
    // Each message stays one stored line: the console does not wrap, however long the text.
    EXPECT_EQ(log.StatusMessages().size(), 3u) << "nothing was wrapped";
    EXPECT_EQ(err.Text(), "");
}

TEST(ConsoleView, StatusOutputCanBeTurnedOff) {
    MemoryStream out;
    MemoryStream err;
    ConsoleView view(out.get(), err.get());
    view.SetStatusOutput(false);
    view.StatusMessageAdded("quiet");
    EXPECT_EQ(out.Text(), "");
}

TEST(ConsoleView, ShowsControlCharactersOfTheServersTextsAsEscapes) {
    // Control bytes, DEL included, become \xNN escapes; bytes at 0x80 and above pass unchanged,
    // and with the second argument true a line break becomes a blank.
    EXPECT_EQ(PrintableText("Hostname a\x1b[2Jb has\tbeen\x7f"),
              "Hostname a\\x1b[2Jb has\\x09been\\x7f");
    EXPECT_EQ(PrintableText("line\nbreak"), "line\\x0abreak");
    EXPECT_EQ(PrintableText("line\nbreak", true), "line break");
    EXPECT_EQ(PrintableText("caf\xe9"), "caf\xe9");
}

TEST(ConsoleView, AnswersMessageBoxesWithTheSafeChoiceOnStandardError) {
    struct Case {
        unsigned style;
        int answer;
    };
    // A yes/no box is answered No and an OK box OK, whatever icon it has.
    const Case cases[] = {
        {kMbYesNo, kIdNo},
        {kMbYesNo | kMbIconExclamation, kIdNo},
        {kMbOk, kIdOk},
        {kMbOk | kMbIconStop, kIdOk},
    };
    for (const Case& c : cases) {
        MemoryStream out;
        MemoryStream err;
        ConsoleView view(out.get(), err.get());
        EXPECT_EQ(view.ShowMessageBox("You have not accepted the changes.\nContinue?",
                                      "Changes not accepted", c.style),
                  c.answer)
            << c.style;
        // The caption comes first, then the text with its line break turned into a blank, then one
        // newline.
        EXPECT_EQ(err.Text(),
                  "Changes not accepted: You have not accepted the changes. Continue?\n");
        EXPECT_EQ(out.Text(), "");
    }
}

// Only the box with the stop icon raises the count; the question and the plain box leave it at
// zero.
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
    // Both timer changes reach the loop in the order given.
    EXPECT_EQ(loop.calls, expected);
}

}  // namespace
}  // namespace lumafort
