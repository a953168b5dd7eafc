// The four-line status box of the main window: wrapping, the 500-line store, scrolling, the
// thumb and the track.
#include "ui/status_log.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/status_wrap.h"

namespace lumafort {
namespace {

constexpr double kPercentPerStep = 0.01;

// Truncates toward zero, saturating at the ends of int so that no input is undefined.
int TruncateToInt(double value) {
    // NaN has no int value and would make the cast undefined, so it maps to 0.
    if (std::isnan(value)) {
        return 0;
    }
    const double limited = std::clamp(value, double{std::numeric_limits<int>::min()},
                                      double{std::numeric_limits<int>::max()});
    return static_cast<int>(limited);
}

}  // namespace

// The thumb's offset within the track as a percentage of the travel: the top of the track gives 0
// and the top plus kSliderTravelPx gives 100.
float SliderPercent(int thumbTop) {
    return static_cast<float>((thumbTop - kSliderTrackTopPx) * (1.0 / kSliderTravelPx) * 100.0);
}

StatusLog::StatusLog(StatusLogHost& host) : host_(host) {}

int StatusLog::StoredLineCount() const {
    return static_cast<int>(statusMessages_.size());
}

// Indices run from 1 to kVisibleStatusLines; any other index gives an empty string that lives as
// long as the program.
const std::string& StatusLog::StatusLine(int index) const {
    static const std::string kNone;
    if (index < 1 || index > kVisibleStatusLines) {
        return kNone;
    }
    return statusLines_[index - 1];
}

void StatusLog::AddStatusMessage(std::string_view text) {
    // Own copy: the text may point into the store, whose oldest lines may go while storing.
    const std::string message(text);
    const auto measure = [this](std::string_view line) { return host_.MeasureTextWidth(line); };
    for (std::string_view line : WrapStatusMessage(message, kStatusLineWidthPx, measure)) {
        StoreDisplayLine(line);
    }
    // One message may wrap into several stored lines; following puts the newest line at the bottom
    // of the box, and a negative position, when fewer lines are stored than shown, is clamped by
    // ShowStatusLines.
    if (followLastEntry_) {
        statusScrollPos_ = StoredLineCount() - kVisibleStatusLines;
    }
    ShowStatusLines();
    host_.StatusMessageAdded(message);
}

void StatusLog::StoreDisplayLine(std::string_view line) {
    // Past the cap each new line drops the oldest, so an unchanged scroll position then shows
    // newer text.
    if (statusMessages_.size() >= kStatusStoreCapLines) {
        statusMessages_.pop_front();
    }
    statusMessages_.emplace_back(line);
}

void StatusLog::ShowStatusLines() {
    const int count = StoredLineCount();
    // An empty store goes through the clear action, which also resets the thumb and the drag
    // state.
    if (count == 0) {
        Action_ClearStatusArea();
        return;
    }
    if (statusScrollPos_ < 0) {
        statusScrollPos_ = 0;
    } else if (statusScrollPos_ >= count) {
        statusScrollPos_ = count - 1;
    }
    for (int index = 1; index <= kVisibleStatusLines; ++index) {
        const int stored = statusScrollPos_ + index - 1;
        SetStatusLine(index, stored < count ? statusMessages_[stored] : std::string());
    }
    // During a drag the thumb follows the pointer, so it is not pulled back to the position here.
    if (!sliderDragging_) {
        PlaceSliderThumb(statusScrollPos_);
    }
}

void StatusLog::SetStatusLine(int index, const std::string& text) {
    // Only real changes reach the host.
    if (index < 1 || index > kVisibleStatusLines || statusLines_[index - 1] == text) {
        return;
    }
    statusLines_[index - 1] = text;
    host_.StatusLineChanged(index, text);
}

void StatusLog::MoveSliderThumb(int top) {
    if (sliderThumbTop_ == top) {
        return;
    }
    sliderThumbTop_ = top;
    host_.SliderThumbMoved(top);
}

void StatusLog::PlaceSliderThumb(int position) {
    const int count = StoredLineCount();
    if (count <= kVisibleStatusLines) {
        MoveSliderThumb(kSliderTrackTopPx);
        return;
    }
    const int last = count - 1;
    // The position's share of the last index places the thumb: 101 lines at position 50 give share
    // 0.5, so the thumb sits half the travel below the track top, truncated.
    const float share = static_cast<float>(static_cast<double>(std::clamp(position, 0, last)) /
                                           static_cast<double>(last));
    MoveSliderThumb(TruncateToInt(kSliderTrackTopPx + kSliderTravelPx * double{share}));
}

void StatusLog::ScrollToPercent(float percent) {
    const int count = StoredLineCount();
    if (count <= kVisibleStatusLines) {
        statusScrollPos_ = 0;
        return;
    }
    // The percentage is scaled to a fraction first: 0.01 x 100 rounds to exactly 1, so the
    // bottom of the track reaches the last line for every line count.
    statusScrollPos_ = TruncateToInt((count - 1) * (kPercentPerStep * double{percent}));
}

// Up may take the position below 0; ShowStatusLines clamps it back.
void StatusLog::Action_StatusUp() {
    --statusScrollPos_;
    ShowStatusLines();
}

void StatusLog::Action_StatusDown() {
    // Down does nothing while every line fits, so the position cannot run past the store.
    if (StoredLineCount() <= kVisibleStatusLines) {
        return;
    }
    ++statusScrollPos_;
    ShowStatusLines();
}

void StatusLog::Action_ClearStatusArea() {
    statusMessages_.clear();
    statusScrollPos_ = 0;
    for (int index = 1; index <= kVisibleStatusLines; ++index) {
        SetStatusLine(index, std::string());
    }
    sliderDragging_ = false;
    sliderDragArmed_ = false;
    MoveSliderThumb(kSliderTrackTopPx);
}

void StatusLog::Action_FollowLastEntry() {
    // Only the flag flips; the view jumps to the end at the next added message, not now.
    followLastEntry_ = !followLastEntry_;
    host_.FollowLastEntryChanged(followLastEntry_);
}

void StatusLog::Image_SliderMouseDown(MouseButton button) {
    // A drag starts only with the left button and only when there is something to scroll, while a
    // repaint is asked for any button.
    if (button == MouseButton::Left && StoredLineCount() > kVisibleStatusLines) {
        sliderDragging_ = true;
    }
    host_.RepaintWindow();
}

void StatusLog::Image_SliderMouseUp(MouseButton button) {
    if (button == MouseButton::Left) {
        sliderDragging_ = false;
    }
    host_.RepaintWindow();
}

void StatusLog::Image_SliderMouseMove(int y) {
    const int pointerY = host_.PointerYInWindow();
    // sliderLastY_ is updated on every move, inside the thumb or not, so each drag step uses only
    // the pointer distance since the previous move.
    if (y >= 0 && y <= kSliderThumbHeightPx && sliderDragging_) {
        if (!sliderDragArmed_) {
            // The first move of the first drag only starts the pointer tracking.
            sliderDragArmed_ = true;
        } else {
            // A thumb at 40 with the pointer going from 100 to 103 gives 43; a step that would
            // leave the track is dropped whole rather than clamped, so the thumb may stop short of
            // an end.
            const int top = sliderThumbTop_ + pointerY - sliderLastY_;
            if (top >= kSliderTrackTopPx && top <= kSliderTrackBottomPx) {
                MoveSliderThumb(top);
                ScrollToPercent(SliderPercent(top));
                ShowStatusLines();
            }
        }
    }
    sliderLastY_ = pointerY;
}

void StatusLog::Image_SliderAreaMouseDown(int y) {
    if (StoredLineCount() <= kVisibleStatusLines) {
        return;
    }
    int top = sliderThumbTop_;
    // A click above the thumb's offset in the track moves it up one kSliderTrackStepPx and a click
    // below moves it down, each kept inside the track; a click exactly at that offset leaves it in
    // place.
    if (y < top - kSliderTrackTopPx) {
        top = std::max(top - kSliderTrackStepPx, kSliderTrackTopPx);
    } else if (y > top - kSliderTrackTopPx) {
        top = std::min(top + kSliderTrackStepPx, kSliderTrackBottomPx);
    }
    MoveSliderThumb(top);
    ScrollToPercent(SliderPercent(top));
    ShowStatusLines();
}

}  // namespace lumafort
