// What the model asks of the main window: texts, pictures, the window's showing and place, the
// tray icon and menu, message boxes, the about window, web links and the end of the program.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/about_window.h"
#include "platform/win32/field_text.h"
#include "platform/win32/main_window.h"
#include "platform/win32/modal_loop.h"
#include "platform/win32/web_launcher.h"
#include "ui/window_layout.h"

namespace lumafort {

// Width in pixels at the font's current scale, unlike TextWidthInLayout.
int MainWindow::MeasureTextWidth(std::string_view text) {
    return font_.Measure(text).cx;
}

int MainWindow::PointerYInWindow() {
    POINT pointer{};
    ::GetCursorPos(&pointer);
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    // Measured from the top of the whole window, frame included, not from the client area.
    return pointer.y - window.top;
}

// RDW_UPDATENOW paints at once, child windows too, instead of waiting for the next paint message.
void MainWindow::RepaintWindow() {
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void MainWindow::StatusLineChanged(int index, const std::string& text) {
    // index counts from 1; values outside 1..kVisibleStatusLines are dropped without a change.
    if (index >= 1 && index <= kVisibleStatusLines) {
        statusLines_[index - 1]->SetText(text);
        StatusChangedForReaders();
    }
}

void MainWindow::SliderThumbMoved(int top) {
    // Both the old and the new place are invalidated, so the thumb is erased where it was and
    // drawn where it now is.
    InvalidateElement({kSliderLeftPx, sliderTop_, kSliderSizePx, kSliderSizePx});
    sliderTop_ = top;
    InvalidateElement({kSliderLeftPx, sliderTop_, kSliderSizePx, kSliderSizePx});
}

void MainWindow::FollowLastEntryChanged(bool on) {
    followLastEntry_ = on;
}

void MainWindow::SetFieldText(EditField field, const std::string& text) {
    // The flag is true only while SetWindowTextA runs, so anything the call causes synchronously
    // sees a change made by the program.
    settingFieldText_ = true;
    ::SetWindowTextA(fields_[static_cast<int>(field)], text.c_str());
    settingFieldText_ = false;
}

void MainWindow::FocusField(EditField field) {
    ::SetFocus(fields_[static_cast<int>(field)]);
}

void MainWindow::SetLabelText(WindowLabel label, const std::string& text) {
    TransparentLabel& shown = *labels_[static_cast<int>(label)];
    // The label's bounds may change with its text, so its tooltip's rect is brought up to date.
    shown.SetText(text);
    if (tooltips_ != nullptr) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle();
        tool.uId = LabelToolId(label);
        tool.rect = shown.Bounds();
        ::SendMessageA(tooltips_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::SetButtonPicture(ImageButton button, Picture picture) {
    Picture& shown = pictures_[static_cast<int>(button)];
    // Repaints only on a real change; setting the same picture again costs nothing.
    if (shown != picture) {
        shown = picture;
        InvalidateElement(ImageButtonElementOf(button).rect);
    }
}

void MainWindow::SetButtonEnabled(ImageButton button, bool enabled) {
    // Only hit testing reads this: a disabled button stops taking the pointer, but nothing is
    // repainted.
    buttonEnabled_[static_cast<int>(button)] = enabled;
}

void MainWindow::SetMenuItemVisible(TrayMenuItem item, bool visible) {
    trayMenu_.SetItemVisible(item, visible);
}

int MainWindow::ShowMessageBox(const std::string& text, const char* caption, unsigned style) {
    return ::MessageBoxA(Handle(), text.c_str(), caption, style);
}

void MainWindow::ShowAboutForm(AboutMode mode) {
    AboutWindow::ShowModal(instance_, Handle(), mode, skin_, font_);
}

void MainWindow::ShowWindow() {
    // Centred once, on the first showing; later showings keep the place the window was moved to.
    if (!centred_) {
        centred_ = true;
        const int left = (::GetSystemMetrics(SM_CXSCREEN) - kMainClientWidthPx) / 2;
        const int top = (::GetSystemMetrics(SM_CYSCREEN) - kMainClientHeightPx) / 2;
        ::SetWindowPos(Handle(), nullptr, left, top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    ::SetFocus(lastFocusedField_);
    PaceCountdown();
}

void MainWindow::HideWindow() {
    ::ShowWindow(Handle(), SW_HIDE);
    PaceCountdown();
}

void MainWindow::OpenWindow() {
    // ShowWindow runs first for its centring and countdown. The SW_RESTORE after it brings the
    // window back from minimised, which SW_SHOW does not.
    ShowWindow();
    ::ShowWindow(Handle(), SW_RESTORE);
    ::SetForegroundWindow(Handle());
    ::SetFocus(lastFocusedField_);
}

ScreenPoint MainWindow::WindowPosition() {
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    return {window.left, window.top};
}

void MainWindow::MoveWindowTo(ScreenPoint topLeft) {
    ::SetWindowPos(Handle(), nullptr, topLeft.x, topLeft.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetSessionEndBlockReason(const std::string& reason) {
    // An empty reason removes the block. Any other text sets it, converted to the wide string the
    // API takes.
    if (reason.empty()) {
        ::ShutdownBlockReasonDestroy(Handle());
    } else {
        ::ShutdownBlockReasonCreate(Handle(), WideText(reason).c_str());
    }
}

void MainWindow::AddTrayIcon() {
    trayIcon_.Add();
    trayIconAdded_ = true;
}

void MainWindow::DeleteTrayIcon() {
    trayIcon_.Delete();
    trayIconAdded_ = false;
}

bool MainWindow::TrackTrayMenu(TrayMenuItem& chosen) {
    ::SetForegroundWindow(Handle());
    // The window was just brought to the foreground, which the popup menu needs to close when the
    // user clicks elsewhere. Draining the queue handles the waiting messages before the menu
    // opens.
    DrainMessageQueue();
    POINT pointer{};
    ::GetCursorPos(&pointer);
    // The shell reports the menu asked for from the keyboard (Shift+F10, the menu key on the
    // focused icon) as a right press, like the mouse's: only the pointer lying off the icon tells
    // them apart. The menu then opens at the icon, and Esc gives the focus back to the shell.
    RECT icon{};
    // When the icon's rect cannot be read, the request counts as the mouse's and the menu opens at
    // the pointer.
    const bool fromKeyboard = trayIcon_.ScreenRect(icon) && ::PtInRect(&icon, pointer) == FALSE;
    const POINT at = fromKeyboard ? POINT{icon.left, icon.top} : pointer;
    const bool picked = trayMenu_.Track(Handle(), at, chosen);
    ::PostMessageA(::GetWindow(Handle(), GW_OWNER), WM_USER, 0, 0);
    if (fromKeyboard && !picked) {
        // Only a keyboard request left without a choice hands the focus back to the icon.
        trayIcon_.ReturnFocus();
    }
    return picked;
}

void MainWindow::RunCommandLine(const std::string& commandLine) {
    OpenWebLink(commandLine);
}

void MainWindow::EndProgram() {
    // No report of a network change may be posted to the window once it is on its way out.
    addressWatch_.Stop();
    ::PostMessageA(ender_, WM_CLOSE, 0, 0);
}

void MainWindow::InvalidateElement(const ElementRect& rect) {
    const RECT bounds = ToRect(rect);
    ::InvalidateRect(Handle(), &bounds, FALSE);
}

void MainWindow::PaintBackdrop(HDC dc, POINT origin) {
    // origin is the client point that lands at the DC's 0,0, so everything is drawn shifted by its
    // negative; Paint passes 0,0.
    const POINT offset{-origin.x, -origin.y};
    DrawPicture(dc, skin_.Background(), offset.x, offset.y);
    for (const ImageButtonElement& element : kImageButtonElements) {
        const Picture picture = pictures_[static_cast<int>(element.button)];
        // A button with no picture shows the background beneath it.
        if (picture != Picture::None) {
            DrawPicture(dc, skin_.ButtonPicture(picture), offset.x + element.rect.left,
                        offset.y + element.rect.top);
        }
    }
    DrawPicture(dc, skin_.Slider(), offset.x + kSliderLeftPx, offset.y + sliderTop_);
    PaintFocusMark(dc, offset);
}

// Everything is drawn into an off-screen bitmap first and copied to the window in one BitBlt, so
// no half-drawn layer is ever shown.
void MainWindow::Paint() {
    PaintScope paint(Handle());
    MemoryDc composed(paint.get());
    GdiObject<HBITMAP> bitmap(
        ::CreateCompatibleBitmap(paint.get(), kMainClientWidthPx, kMainClientHeightPx));
    // The bitmap must be selected into the memory DC before PaintBackdrop draws, or the drawing
    // would go to the DC's default one-pixel bitmap.
    SelectedObject selected(composed.get(), bitmap.get());
    PaintBackdrop(composed.get(), {0, 0});
    ::BitBlt(paint.get(), 0, 0, kMainClientWidthPx, kMainClientHeightPx, composed.get(), 0, 0,
             SRCCOPY);
}

}  // namespace lumafort
