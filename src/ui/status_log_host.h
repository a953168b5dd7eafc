// What the status log needs from the window that shows it: text measuring in the status font,
// the pointer's position, repaints, and word of what changed so the view can redraw it.
#pragma once

#include <string>
#include <string_view>

namespace lumafort {

class StatusLogHost {
  public:
    virtual ~StatusLogHost() = default;

    // Width in pixels of `text` drawn on one line in the status font, measured exactly as the
    // visible lines draw it.
    virtual int MeasureTextWidth(std::string_view text) = 0;

    // The pointer's vertical screen position minus the screen position of the main window's top
    // edge.
    virtual int PointerYInWindow() = 0;

    // Repaints the whole main window.
    virtual void RepaintWindow() = 0;

    // Visible line `index` (1 to 4) now shows `text`.
    virtual void StatusLineChanged(int index, const std::string& text) = 0;

    // The slider thumb's top edge, in the window's client coordinates, is now `top`.
    virtual void SliderThumbMoved(int top) = 0;

    // The follow-last-entry state changed; the menu item's check mark shows `on`.
    virtual void FollowLastEntryChanged(bool on) = 0;

    // A message was added to the log; `text` is the whole message, not wrapped. A view without a
    // status box (the console) shows it from here.
    virtual void StatusMessageAdded([[maybe_unused]] std::string_view text) {}
};

}  // namespace lumafort
