// The four-line status box of the main window: wraps messages into display lines, keeps the
// newest 500, and scrolls through them with arrow buttons, a draggable thumb and track clicks.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "ui/mouse_button.h"
#include "ui/status_log_host.h"

namespace lumafort {

inline constexpr int kStatusLineWidthPx = 250;
inline constexpr int kVisibleStatusLines = 4;
inline constexpr std::size_t kStatusStoreCapLines = 500;

// The thumb's top edge runs from the track's top to the track's bottom less the thumb's height.
inline constexpr int kSliderTrackTopPx = 72;
inline constexpr int kSliderThumbHeightPx = 10;
inline constexpr int kSliderTrackBottomPx = 134 - kSliderThumbHeightPx;
inline constexpr int kSliderTravelPx = kSliderTrackBottomPx - kSliderTrackTopPx;
inline constexpr int kSliderTrackStepPx = 10;

// Lives as long as the main window; keeps a reference to the host, which must outlive it.
class StatusLog {
  public:
    explicit StatusLog(StatusLogHost& host);

    void AddStatusMessage(std::string_view text);
    void ShowStatusLines();
    void SetStatusLine(int index, const std::string& text);
    void PlaceSliderThumb(int position);
    void ScrollToPercent(float percent);

    void Action_StatusUp();
    void Action_StatusDown();
    void Action_ClearStatusArea();
    void Action_FollowLastEntry();

    // Pointer events of the thumb and the track; `y` is relative to the element's top edge.
    void Image_SliderMouseDown(MouseButton button);
    void Image_SliderMouseUp(MouseButton button);
    void Image_SliderMouseMove(int y);
    void Image_SliderAreaMouseDown(int y);

    const std::deque<std::string>& StatusMessages() const { return statusMessages_; }
    int StatusScrollPos() const { return statusScrollPos_; }
    bool FollowLastEntry() const { return followLastEntry_; }
    bool SliderDragging() const { return sliderDragging_; }
    bool SliderDragArmed() const { return sliderDragArmed_; }
    int SliderLastY() const { return sliderLastY_; }
    int SliderThumbTop() const { return sliderThumbTop_; }
    // Visible line `index` (1 to 4); empty for any other index.
    const std::string& StatusLine(int index) const;

  private:
    void StoreDisplayLine(std::string_view line);
    void MoveSliderThumb(int top);
    int StoredLineCount() const;

    StatusLogHost& host_;
    std::deque<std::string> statusMessages_;
    int statusScrollPos_ = 0;
    bool followLastEntry_ = true;
    bool sliderDragging_ = false;
    bool sliderDragArmed_ = false;
    int sliderLastY_ = 0;
    int sliderThumbTop_ = kSliderTrackTopPx;
    std::array<std::string, kVisibleStatusLines> statusLines_;
};

// The scroll percentage, in single precision, of a thumb whose top edge is at `thumbTop`.
float SliderPercent(int thumbTop);

}  // namespace lumafort
