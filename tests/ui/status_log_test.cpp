// The status box: wrapping, the line cap, following, the thumb, the track and clearing.
#include "ui/status_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/status_wrap.h"

namespace lumafort {
namespace {

// Every character is 10 pixels wide, so 25 characters fill a line exactly; a 'W' is 300.
int FakeWidth(std::string_view text) {
    int width = 0;
    for (char c : text) {
        width += c == 'W' ? 300 : 10;
    }
    return width;
}

// Records what the log pushes to the window; StatusLineChanged gets the box's 1-based line
// numbers, which are kept in shown[0] to shown[3].
class FakeHost : public StatusLogHost {
  public:
    int MeasureTextWidth(std::string_view text) override { return FakeWidth(text); }
    // The drag code reads the pointer from here, so tests move pointerY before each move event.
    int PointerYInWindow() override { return pointerY; }
    void RepaintWindow() override { ++repaints; }
    void StatusLineChanged(int index, const std::string& text) override { shown[index - 1] = text; }
    void SliderThumbMoved(int top) override { thumbTop = top; }
    void FollowLastEntryChanged(bool on) override { followShown = on; }

    int pointerY = 0;
    int repaints = 0;
    std::string shown[4];
    int thumbTop = kSliderTrackTopPx;
    bool followShown = true;
};

class StatusLogTest : public ::testing::Test {
  protected:
    // Adds `count` one-line messages "0", "1", ... numbered on from the previous call.
    void AddLines(int count) {
        for (int i = 0; i < count; ++i) {
            log.AddStatusMessage(std::to_string(nextLine_++));
        }
    }
    std::vector<std::string> Visible() const {
        return {log.StatusLine(1), log.StatusLine(2), log.StatusLine(3), log.StatusLine(4)};
    }
    // Drags the thumb by `dy` pixels in one pointer move over it.
    void DragBy(int dy) {
        host.pointerY += dy;
        // 5 is a point on the thumb; a move at 11 counts as off it, as the drag test shows.
        log.Image_SliderMouseMove(5);
    }
    // Presses the thumb and arms the drag with one move that does nothing.
    void StartDrag() {
        // The first move after a press only arms the drag and records the pointer, so DragBy(0)
        // lets later moves take effect.
        log.Image_SliderMouseDown(MouseButton::Left);
        DragBy(0);
    }

    FakeHost host;
    StatusLog log{host};

  private:
    int nextLine_ = 0;
};

// Lines are 250 pixels, which is 25 characters. For a20 followed by a blank, the 26th character
// overflows and the break goes before the blank at 20, which then starts the next line; in "aaa
// bbb " plus 20 c, the last fitted blank is the one at index 7; tab and newline are measured like
// letters and never break.
TEST(WrapStatusMessage, BreaksBeforeTheLastBlankThatFitted) {
    const std::string a20(20, 'a');
    const std::string a25(25, 'a');
    const std::string b30(30, 'b');
    struct Case {
        std::string message;
        std::vector<std::string> lines;
    };
    // A leading blank is not a break point, so " " plus 30 b is cut after 25 characters, while "x
    // " plus 30 b can break before the blank at index 1.
    const Case cases[] = {
        {"", {""}},
        {"short message", {"short message"}},
        {a25, {a25}},
        {a20 + " bbbbbbbbbb", {a20, " bbbbbbbbbb"}},
        {"aaa bbb " + std::string(20, 'c'), {"aaa bbb", " " + std::string(20, 'c')}},
        {a25 + " ", {a25, " "}},
        {"a\tb\nc", {"a\tb\nc"}},
        // No blank after the first character: cut before the character that overflowed.
        {a25 + "aaaaa", {a25, "aaaaa"}},
        {" " + b30, {" " + std::string(24, 'b'), "bbbbbb"}},
        {"x " + b30, {"x", " " + std::string(24, 'b'), "bbbbbb"}},
        // A character wider than a line stays alone on its line.
        {"W", {"W"}},
        {"aWb", {"a", "W", "b"}},
        {"W W", {"W", " ", "W"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> wrapped =
            WrapStatusMessage(c.message, kStatusLineWidthPx, FakeWidth);
        EXPECT_EQ(std::vector<std::string>(wrapped.begin(), wrapped.end()), c.lines)
            << '"' << c.message << '"';
    }
}

// With a 40-pixel line, "ab cd" is measured one character at a time until it reaches 50 pixels;
// the break goes before the blank, and the new line is measured again from it.
TEST(WrapStatusMessage, MeasuresEachGrowingLineAndRetakesCharactersAfterTheBlank) {
    std::vector<std::string> measured;
    const auto recordingWidth = [&measured](std::string_view text) {
        measured.emplace_back(text);
        return FakeWidth(text);
    };
    WrapStatusMessage("ab cd", 40, recordingWidth);
    const std::vector<std::string> expected = {"a", "ab", "ab ", "ab c", "ab cd", " ", " c", " cd"};
    EXPECT_EQ(measured, expected);
}

TEST_F(StatusLogTest, StartsEmptyWithTheThumbAtTheTop) {
    EXPECT_TRUE(log.StatusMessages().empty());
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_TRUE(log.FollowLastEntry());
    EXPECT_EQ(log.SliderThumbTop(), 72);
    EXPECT_FALSE(log.SliderDragging());
    EXPECT_FALSE(log.SliderDragArmed());
    EXPECT_EQ(log.SliderLastY(), 0);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"", "", "", ""}));
}

// The cap counts display lines, not messages: the new message wraps to three lines (25 x, then a
// blank and 24 y, then "y z"), so lines "0" to "2" are dropped and "3" comes first.
TEST_F(StatusLogTest, CapPushesOutOneOldLinePerNewDisplayLine) {
    AddLines(500);
    log.AddStatusMessage(std::string(25, 'x') + " " + std::string(25, 'y') + " z");
    ASSERT_EQ(log.StatusMessages().size(), 500u);
    EXPECT_EQ(log.StatusMessages().front(), "3");
    EXPECT_EQ(log.StatusMessages()[496], "499");
    EXPECT_EQ(log.StatusMessages()[497], std::string(25, 'x'));
    EXPECT_EQ(log.StatusMessages()[498], " " + std::string(24, 'y'));
    EXPECT_EQ(log.StatusMessages()[499], "y z");
}

// Following keeps the position at the line count minus four: 10 - 4 = 6. The thumb tops here and
// below fit 72 plus the position times 52 over the last position, rounded down: 6 of 9 gives
// 34.67, so 106.
TEST_F(StatusLogTest, FollowShowsTheNewestFourLines) {
    AddLines(2);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"0", "1", "", ""}));
    EXPECT_EQ(log.StatusScrollPos(), 0);
    AddLines(8);
    EXPECT_EQ(log.StatusScrollPos(), 6);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"6", "7", "8", "9"}));
    EXPECT_EQ(log.SliderThumbTop(), 106);
    EXPECT_EQ(host.thumbTop, 106);
    EXPECT_EQ(host.shown[3], "9");
}

// Two ups from 6 give 4 without turning following off; the next message jumps to 11 - 4 = 7.
TEST_F(StatusLogTest, FollowJumpsBackToTheNewestLinesAtTheNextMessage) {
    AddLines(10);
    log.Action_StatusUp();
    log.Action_StatusUp();
    EXPECT_EQ(log.StatusScrollPos(), 4);
    log.AddStatusMessage("new");
    EXPECT_EQ(log.StatusScrollPos(), 7);
    EXPECT_EQ(log.StatusLine(4), "new");
}

TEST_F(StatusLogTest, FollowOffKeepsThePositionWhileAFullStoreShifts) {
    AddLines(500);
    log.Action_FollowLastEntry();
    EXPECT_FALSE(log.FollowLastEntry());
    EXPECT_FALSE(host.followShown);
    for (int i = 0; i < 496; ++i) {
        log.Action_StatusUp();
    }
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_EQ(log.StatusLine(1), "0");
    log.AddStatusMessage("a");
    log.AddStatusMessage("b");
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_EQ(log.StatusLine(1), "2");
}

// With following off the position stays 0; turning following on does not move it, and the next
// message lands at 11 - 4 = 7.
TEST_F(StatusLogTest, SwitchingFollowOnScrollsOnlyAtTheNextMessage) {
    log.Action_FollowLastEntry();
    AddLines(10);
    EXPECT_EQ(log.StatusScrollPos(), 0);
    log.Action_FollowLastEntry();
    EXPECT_TRUE(host.followShown);
    EXPECT_EQ(log.StatusScrollPos(), 0);
    log.AddStatusMessage("10");
    EXPECT_EQ(log.StatusScrollPos(), 7);
}

TEST_F(StatusLogTest, PlacesTheThumbInProportionToThePosition) {
    AddLines(5);
    struct Case {
        int position;
        int top;
    };
    // With 5 lines the last position is 4: 1 of 4 of 52 is 13, giving 85, and 2 gives 98.
    for (const Case& c : {Case{0, 72}, Case{1, 85}, Case{2, 98}, Case{4, 124}}) {
        log.PlaceSliderThumb(c.position);
        EXPECT_EQ(log.SliderThumbTop(), c.top) << c.position;
    }
}

// The down arrow goes as far as the last line, position 9, not 10 - 4, leaving three blank lines
// below it; the up arrow stops at 0.
TEST_F(StatusLogTest, ArrowsStopAtTheEndsOfTheRange) {
    AddLines(10);
    for (int i = 0; i < 10; ++i) {
        log.Action_StatusDown();
    }
    EXPECT_EQ(log.StatusScrollPos(), 9);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"9", "", "", ""}));
    EXPECT_EQ(log.SliderThumbTop(), 124);
    for (int i = 0; i < 12; ++i) {
        log.Action_StatusUp();
    }
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_EQ(log.SliderThumbTop(), 72);
}

// With four lines, the arrow, the press and the track click change nothing, and only one repaint
// happens across them.
TEST_F(StatusLogTest, WithFourLinesOrFewerNothingScrolls) {
    AddLines(4);
    log.Action_StatusDown();
    log.Image_SliderMouseDown(MouseButton::Left);
    log.Image_SliderAreaMouseDown(50);
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_FALSE(log.SliderDragging());
    EXPECT_EQ(log.SliderThumbTop(), 72);
    EXPECT_EQ(host.repaints, 1);
}

// Trace: 60 ups reach 0, a drag of 3 puts the thumb at 75, and a click at 0, above the thumb,
// moves it up 10 pixels but no higher than 72.
TEST_F(StatusLogTest, TrackClicksPageByTenPixelsWithinTheTrack) {
    AddLines(31);
    log.Action_FollowLastEntry();
    for (int i = 0; i < 60; ++i) {
        log.Action_StatusUp();
    }
    StartDrag();
    DragBy(3);
    log.Image_SliderMouseUp(MouseButton::Left);
    ASSERT_EQ(log.SliderThumbTop(), 75);
    log.Image_SliderAreaMouseDown(0);
    EXPECT_EQ(log.SliderThumbTop(), 72);
    EXPECT_EQ(log.StatusScrollPos(), 0);

    log.Image_SliderMouseDown(MouseButton::Left);
    DragBy(48);
    log.Image_SliderMouseUp(MouseButton::Left);
    ASSERT_EQ(log.SliderThumbTop(), 120);
    // From 120, a click at 61, below the thumb, moves it 10 pixels down, stopped at 124, the last
    // position, 30.
    log.Image_SliderAreaMouseDown(61);
    EXPECT_EQ(log.SliderThumbTop(), 124);
    EXPECT_EQ(log.StatusScrollPos(), 30);

    // 114 maps to line 24, and the thumb settles where line 24 puts it.
    log.Image_SliderAreaMouseDown(0);
    // 42 of 52 pixels times 30 is 24.2, rounded down to 24; 24 times 52 over 30 is 41.6, so 72 +
    // 41 = 113.
    EXPECT_EQ(log.StatusScrollPos(), 24);
    EXPECT_EQ(log.SliderThumbTop(), 113);
}

// The press starts the drag, and the first move only arms it and records the pointer at 100; the
// thumb stays at 106, where following put it.
TEST_F(StatusLogTest, DragFollowsThePointerAfterTheFirstMove) {
    AddLines(10);
    log.Image_SliderMouseDown(MouseButton::Left);
    EXPECT_TRUE(log.SliderDragging());
    host.pointerY = 100;
    log.Image_SliderMouseMove(5);
    EXPECT_TRUE(log.SliderDragArmed());
    EXPECT_EQ(log.SliderLastY(), 100);
    EXPECT_EQ(log.SliderThumbTop(), 106);

    DragBy(-34);
    EXPECT_EQ(log.SliderThumbTop(), 72);
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_EQ(log.StatusLine(1), "0");

    DragBy(-2);  // would put the top at 70: ignored and not applied later
    EXPECT_EQ(log.SliderThumbTop(), 72);
    // The refused move still updated the last pointer, so moving back 2 takes the thumb from 72 to
    // 74 instead of leaving it at 72.
    DragBy(2);
    EXPECT_EQ(log.SliderThumbTop(), 74);

    host.pointerY += 20;
    log.Image_SliderMouseMove(11);  // off the thumb: no move, but the pointer is tracked
    EXPECT_EQ(log.SliderThumbTop(), 74);
    EXPECT_EQ(log.SliderLastY(), host.pointerY);

    // 74 + 50 reaches the track bottom, 124, which is the last position, 9.
    DragBy(50);
    EXPECT_EQ(log.SliderThumbTop(), 124);
    EXPECT_EQ(log.StatusScrollPos(), 9);
    log.Image_SliderMouseUp(MouseButton::Left);
    EXPECT_FALSE(log.SliderDragging());
    EXPECT_EQ(host.repaints, 2);
}

// The thumb is dragged from 106 to 96; the new message still moves the following position to 7,
// but the thumb stays under the pointer instead of jumping to where 7 would put it.
TEST_F(StatusLogTest, MessagesDuringADragLeaveTheThumbUnderThePointer) {
    AddLines(10);
    StartDrag();
    DragBy(-10);
    ASSERT_EQ(log.SliderThumbTop(), 96);
    log.AddStatusMessage("10");
    EXPECT_EQ(log.StatusScrollPos(), 7);
    EXPECT_EQ(log.SliderThumbTop(), 96);
    log.Image_SliderMouseUp(MouseButton::Right);
    EXPECT_TRUE(log.SliderDragging());
}

TEST_F(StatusLogTest, RightPressDoesNotDrag) {
    AddLines(10);
    // A right press starts no drag yet still repaints, and later moves leave the thumb at 106.
    log.Image_SliderMouseDown(MouseButton::Right);
    EXPECT_FALSE(log.SliderDragging());
    EXPECT_EQ(host.repaints, 1);
    DragBy(-10);
    EXPECT_EQ(log.SliderThumbTop(), 106);
}

TEST_F(StatusLogTest, ThumbEndsMapToTheEndsOfTheRange) {
    // For each count from 5 to 500, the track's top must map to position 0 and its bottom to count
    // - 1, so rounding never loses either end.
    for (int count = 1; count <= 500; ++count) {
        log.AddStatusMessage("x");
        if (count <= kVisibleStatusLines) {
            continue;
        }
        log.ScrollToPercent(SliderPercent(kSliderTrackTopPx));
        ASSERT_EQ(log.StatusScrollPos(), 0) << count;
        log.ScrollToPercent(SliderPercent(kSliderTrackBottomPx));
        ASSERT_EQ(log.StatusScrollPos(), count - 1) << count;
    }
}

TEST_F(StatusLogTest, ClearEmptiesTheBoxAndDisarmsTheDrag) {
    AddLines(10);
    StartDrag();
    log.Action_FollowLastEntry();
    // Clearing also resets the host's line and thumb and disarms the drag, but leaves following
    // off, as it was set just before.
    log.Action_ClearStatusArea();
    EXPECT_TRUE(log.StatusMessages().empty());
    EXPECT_EQ(log.StatusScrollPos(), 0);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(host.shown[3], "");
    EXPECT_EQ(log.SliderThumbTop(), 72);
    EXPECT_EQ(host.thumbTop, 72);
    EXPECT_FALSE(log.SliderDragging());
    EXPECT_FALSE(log.SliderDragArmed());
    EXPECT_FALSE(log.FollowLastEntry());
    log.AddStatusMessage("next");
    EXPECT_EQ(log.StatusLine(1), "next");
}

TEST_F(StatusLogTest, SetStatusLineIgnoresIndicesOutsideTheBox) {
    log.SetStatusLine(0, "zero");
    log.SetStatusLine(5, "five");
    log.SetStatusLine(2, "two");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"", "two", "", ""}));
    EXPECT_EQ(log.StatusLine(5), "");
}

}  // namespace
}  // namespace lumafort
