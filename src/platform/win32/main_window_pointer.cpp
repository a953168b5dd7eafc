// The pointer over the main window: which element is hit, pointer capture while the left button
// is held, the hand over the web links and the status box's popup menu.
#include <windows.h>

#include "platform/win32/gdi_handles.h"
#include "platform/win32/main_window.h"
#include "ui/window_layout.h"

namespace lumafort {

namespace {

// Menu command ids for OpenStatusMenu. Both are nonzero because TrackPopupMenu with TPM_RETURNCMD
// returns 0 when the menu is dismissed without a choice.
constexpr UINT kClearMessagesId = 1;
constexpr UINT kFollowLastEntryId = 2;

// True when the point lies in any status line, numbered from 1 to kVisibleStatusLines as
// StatusLineRect takes them. HitAt counts such a point as the status area even outside
// kStatusAreaRect.
bool IsPointerOverStatusLines(POINT client) {
    for (int line = 1; line <= kVisibleStatusLines; ++line) {
        if (StatusLineRect(line).Contains(client.x, client.y)) {
            return true;
        }
    }
    return false;
}

// Where the pointer was on the screen when the message being handled happened. The client
// coordinates of a move cannot give it while the window itself moves under the pointer.
ScreenPoint MessageScreenPoint() {
    const DWORD position = ::GetMessagePos();
    // The casts to short keep negative coordinates on screens left of or above the primary one: a
    // LOWORD of 0xFFF6 becomes -10 rather than 65526.
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

}  // namespace

// Tests run in a fixed order and the first match wins. Where elements overlap, the thumb beats the
// track and an enabled button beats the track, links and status area. A disabled button is
// skipped, and its point falls through to the later tests.
MainWindow::Hit MainWindow::HitAt(POINT client) const {
    const ElementRect thumb{kSliderLeftPx, sliderTop_, kSliderSizePx, kSliderSizePx};
    if (thumb.Contains(client.x, client.y)) {
        return {HitKind::Thumb, 0};
    }
    for (const ImageButtonElement& element : kImageButtonElements) {
        const int index = static_cast<int>(element.button);
        if (buttonEnabled_[index] && element.rect.Contains(client.x, client.y)) {
            return {HitKind::Button, index};
        }
    }
    if (kSliderAreaRect.Contains(client.x, client.y)) {
        return {HitKind::Track, 0};
    }
    for (std::size_t i = 0; i < kMainWebLinkElements.size(); ++i) {
        if (kMainWebLinkElements[i].rect.Contains(client.x, client.y)) {
            return {HitKind::Link, static_cast<int>(i)};
        }
    }
    if (kStatusAreaRect.Contains(client.x, client.y) || IsPointerOverStatusLines(client)) {
        return {HitKind::StatusArea, 0};
    }
    // The self-sizing labels are hit-test transparent, but they are not the background.
    for (const auto& label : labels_) {
        if (label == nullptr) {
            continue;
        }
        const RECT bounds = label->Bounds();
        if (::PtInRect(&bounds, client)) {
            return {HitKind::Label, 0};
        }
    }
    return {HitKind::Background, 0};
}

void MainWindow::OnPointerMove(POINT client) {
    if (form_ == nullptr) {
        return;
    }
    // While the left button is held, every move goes to the element pressed, even after the
    // pointer has left it, so a thumb drag keeps going outside the thumb.
    const Hit hit = captured_ ? *captured_ : HitAt(client);
    const ScreenPoint screen = MessageScreenPoint();
    switch (hit.kind) {
        case HitKind::Button:
            return form_->ButtonMouseMove(static_cast<ImageButton>(hit.index), screen);
        case HitKind::Thumb:
            // The slider gets the pointer's distance below the thumb's top: with sliderTop_ 120
            // and client.y 130 it gets 10.
            return form_->Log().Image_SliderMouseMove(client.y - sliderTop_);
        case HitKind::Background:
        case HitKind::StatusArea:
        case HitKind::Label:
            return form_->BackgroundMouseMove(screen);
        case HitKind::Track:
        case HitKind::Link:
            return;
    }
}

void MainWindow::OnPointerDown(POINT client, MouseButton button, bool doubleClick) {
    if (form_ == nullptr) {
        return;
    }
    const Hit hit = HitAt(client);
    // Only the left button captures. SetCapture keeps moves and the release coming to this window
    // when the pointer leaves it, and captured_ pins them to the element pressed.
    if (button == MouseButton::Left) {
        captured_ = hit;
        ::SetCapture(Handle());
    }
    switch (hit.kind) {
        case HitKind::Button:
            return form_->ButtonMouseDown(static_cast<ImageButton>(hit.index), button, doubleClick,
                                          MessageScreenPoint());
        case HitKind::Thumb:
            return form_->Log().Image_SliderMouseDown(button);
        case HitKind::Track:
            // The track gets the distance from its own top, not the thumb's.
            return form_->Log().Image_SliderAreaMouseDown(client.y - kSliderAreaRect.top);
        case HitKind::Background:
            return form_->BackgroundMouseDown(button);
        case HitKind::StatusArea:
        case HitKind::Link:
        case HitKind::Label:
            return;
    }
}

void MainWindow::OnPointerUp(POINT client, MouseButton button) {
    if (form_ == nullptr) {
        return;
    }
    // A release ends a capture only for the left button; any other button is routed by where the
    // pointer is now.
    const bool held = captured_.has_value() && button == MouseButton::Left;
    const Hit hit = held ? *captured_ : HitAt(client);
    if (held) {
        // Capture is released before the form is told, so whatever the form does next starts with
        // no element captured.
        ReleasePointer();
    }
    switch (hit.kind) {
        case HitKind::Button: {
            const auto imageButton = static_cast<ImageButton>(hit.index);
            // inside tells the form whether the release happened over the button it pressed, so a
            // press dragged off and released elsewhere can be told from a click.
            const bool inside = ImageButtonElementOf(imageButton).rect.Contains(client.x, client.y);
            return form_->ButtonMouseUp(imageButton, button, inside, MessageScreenPoint());
        }
        case HitKind::Thumb:
            return form_->Log().Image_SliderMouseUp(button);
        case HitKind::Background:
            return form_->BackgroundMouseUp(button);
        case HitKind::Link:
            // A link opens only when the left button was pressed on it and released over that same
            // link.
            if (held && kMainWebLinkElements[hit.index].rect.Contains(client.x, client.y)) {
                kMainWebLinkElements[hit.index].link == WebLink::Maker
                    ? form_->Action_GotoLumafort()
                    : form_->Action_GotoNodara();
            }
            return;
        case HitKind::StatusArea:
            if (button == MouseButton::Right && HitAt(client).kind == HitKind::StatusArea) {
                // TrackPopupMenu takes screen coordinates, so the cursor's screen position is read
                // rather than the client point used.
                POINT pointer{};
                ::GetCursorPos(&pointer);
                OpenStatusMenu(pointer);
            }
            return;
        case HitKind::Track:
        case HitKind::Label:
            return;
    }
}

void MainWindow::ReleasePointer() {
    captured_.reset();
    // Capture may already belong to another window, or to none; only this window's capture is
    // given up.
    if (::GetCapture() == Handle()) {
        ::ReleaseCapture();
    }
}

bool MainWindow::OnSetCursor() {
    POINT pointer{};
    ::GetCursorPos(&pointer);
    ::ScreenToClient(Handle(), &pointer);
    if (HitAt(pointer).kind != HitKind::Link) {
        // False lets the default handling choose the cursor; the hand is set only over a link.
        return false;
    }
    ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
    return true;
}

void MainWindow::OpenStatusMenu(POINT at) {
    UniqueMenu menu(::CreatePopupMenu());
    ::AppendMenuA(menu.get(), MF_STRING, kClearMessagesId, kClearMessagesCaption);
    ::AppendMenuA(menu.get(), MF_STRING | (followLastEntry_ ? MF_CHECKED : MF_UNCHECKED),
                  kFollowLastEntryId, kFollowLastEntryCaption);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command message, so
    // the choice is handled right here; 0 means the menu was dismissed.
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0,
                         Handle(), nullptr));
    if (chosen == kClearMessagesId) {
        form_->Log().Action_ClearStatusArea();
    } else if (chosen == kFollowLastEntryId) {
        form_->Log().Action_FollowLastEntry();
    }
}

}  // namespace lumafort
