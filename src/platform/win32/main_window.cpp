// Building the main window and routing its messages to the model.
#include "platform/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/field_text.h"
#include "platform/win32/modal_loop.h"
#include "platform/win32/window_classes.h"
#include "ui/window_layout.h"

namespace lumafort {

namespace {

// Each field's control ID is this plus its EditField index; OnCommand subtracts it to find the
// field again, e.g. ID 1001 is field index 1.
constexpr UINT kFirstFieldId = 1000;
// Posted when a field lost the focus, so the validation runs once the focus has arrived.
constexpr UINT kFieldExitMessage = WM_APP + 1;
// Each window timer's ID is this plus its WindowTimer value; OnTimer subtracts it to get the timer
// back.
constexpr UINT_PTR kFirstTimerId = 1;

// The password field is masked and the update interval field cannot be typed into; the others are
// plain edits.
DWORD FieldStyle(EditField field) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    if (field == EditField::Password) {
        style |= ES_PASSWORD;
    } else if (field == EditField::UpdateInterval) {
        style |= ES_READONLY;
    }
    return style;
}

}  // namespace

// Turns width and height into right and bottom edges: left 10 with width 100 gives right 110.
RECT ToRect(const ElementRect& rect) {
    return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

UINT_PTR LabelToolId(WindowLabel label) {
    return kFirstLabelToolId + static_cast<UINT_PTR>(label);
}

// CS_DBLCLKS is what makes the window receive the double-click messages OnMessage handles; the
// label class must be registered before CreateLabels makes any.
void MainWindow::RegisterClass(HINSTANCE instance, HICON icon) {
    RegisterWindowClass(instance, kMainFormClassName, CS_DBLCLKS, icon);
    TransparentLabel::RegisterClass(instance);
}

// The tray icon is first built with no window, because the handle does not exist until
// CreateWindowHandle; it is rebuilt with the handle right after.
MainWindow::MainWindow(HINSTANCE instance, HWND owner, HWND ender, const Skin& skin)
    : instance_(instance),
      ender_(ender),
      skin_(skin),
      trayIcon_(nullptr, skin.SmallIcon()),
      taskbarCreatedMessage_(::RegisterWindowMessageA("TaskbarCreated")) {
    buttonEnabled_.fill(true);
    CreateWindowHandle(0, kMainFormClassName, kApplicationTitle, WS_POPUP | WS_CLIPCHILDREN,
                       {0, 0, kMainClientWidthPx, kMainClientHeightPx}, owner, instance);
    trayIcon_ = TrayIcon(Handle(), skin.SmallIcon());
    // Run elevated, the window would not hear a restarted shell, which runs at a lower integrity
    // level, ask for the icons again.
    ::ChangeWindowMessageFilterEx(Handle(), taskbarCreatedMessage_, MSGFLT_ALLOW, nullptr);
    ::SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(skin.SmallIcon()));
    ::SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(skin.LargeIcon()));
    // Order matters: CreateTooltips reads the labels' bounds and the fields' handles, so both must
    // exist before it runs.
    CreateFields(instance);
    CreateLabels(instance);
    CreateTooltips(instance);
    NameFields();
}

MainWindow::~MainWindow() {
    ForgetAccessibleObjects();
    // The tooltip window may never have been created, in which case it is left alone.
    if (tooltips_ != nullptr) {
        ::DestroyWindow(tooltips_);
    }
}

void MainWindow::CreateFields(HINSTANCE instance) {
    for (const EditFieldElement& element : kEditFieldElements) {
        const int index = static_cast<int>(element.field);
        const RECT bounds = ToRect(element.rect);
        // Unicode fields keep what the user types or pastes as typed, so that a character
        // outside the system's character set can be told from a question mark.
        fields_[index] =
            ::CreateWindowExW(0, L"EDIT", L"", FieldStyle(element.field), bounds.left, bounds.top,
                              element.rect.width, element.rect.height, Handle(),
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kFirstFieldId + index)),
                              instance, nullptr);
        ::SendMessageA(fields_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        // The mask character is set explicitly for the password field.
        if (element.field == EditField::Password) {
            ::SendMessageA(fields_[index], EM_SETPASSWORDCHAR, kPasswordMaskChar, 0);
        }
    }
    // The username field gets the focus on the first activation, before any field has had it.
    lastFocusedField_ = fields_[static_cast<int>(EditField::Username)];
}

void MainWindow::CreateLabels(HINSTANCE instance) {
    // Status lines are placed by StatusLineRect from 1, not from 0.
    for (int i = 0; i < kVisibleStatusLines; ++i) {
        statusLines_[i] = std::make_unique<TransparentLabel>(
            instance, Handle(), ToRect(StatusLineRect(i + 1)), false, font_, *this);
    }
    for (const LabelElement& element : kLabelElements) {
        // The bounds start with no width; the tooltip's rectangle is read back from Bounds() once
        // the blank text is set.
        const RECT bounds{element.left, element.top, element.left, element.top + kLabelHeightPx};
        auto& label = labels_[static_cast<int>(element.label)];
        label = std::make_unique<TransparentLabel>(instance, Handle(), bounds, true, font_, *this);
        label->SetText(std::string(element.initialBlanks, ' '));
    }
}

void MainWindow::CreateTooltips(HINSTANCE instance) {
    tooltips_ =
        ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, instance, nullptr);
    // Without a tooltip window the program runs with no hints.
    if (tooltips_ == nullptr) {
        return;
    }
    // Rectangle tools take IDs from 1 in turn; an element with no hint still uses up its ID,
    // because AddTooltip skips it after the ID is counted.
    UINT_PTR id = 1;
    for (const ImageButtonElement& element : kImageButtonElements) {
        AddTooltip(element.rect, element.hint, id++);
    }
    for (const WebLinkElement& element : kMainWebLinkElements) {
        AddTooltip(element.rect, element.address, id++);
    }
    AddTooltip(kStatusAreaRect, kStatusAreaHint, id++);
    // The thumb lies on the track and has the same hint.
    AddTooltip(kSliderAreaRect, kSliderHint, id++);
    for (const LabelElement& element : kLabelElements) {
        const RECT bounds = labels_[static_cast<int>(element.label)]->Bounds();
        AddTooltip({bounds.left, bounds.top, bounds.right - bounds.left, kLabelHeightPx},
                   element.hint, LabelToolId(element.label));
    }
    for (const EditFieldElement& element : kEditFieldElements) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // Field tools use the field's handle as their ID, so the hint follows the control itself
        // rather than a rectangle.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(fields_[static_cast<int>(element.field)]);
        tool.lpszText = const_cast<char*>(element.hint);
        ::SendMessageA(tooltips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::AddTooltip(const ElementRect& rect, const char* hint, UINT_PTR id) {
    // A null hint adds no tool.
    if (hint == nullptr) {
        return;
    }
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = id;
    tool.rect = ToRect(rect);
    tool.lpszText = const_cast<char*>(hint);
    ::SendMessageA(tooltips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The form gets the first chance at every message, then the system events; a message either of
    // them takes never reaches the cases below.
    if (form_ != nullptr && form_->HandleMessage(message, static_cast<std::uintptr_t>(wParam),
                                                 static_cast<std::intptr_t>(lParam))) {
        return 0;
    }
    if (const std::optional<LRESULT> handled = OnSystemEvent(message, wParam)) {
        return *handled;
    }
    // RegisterWindowMessage gives 0 on failure, and without the second test message 0 would then
    // be taken for the shell's restart.
    if (message == taskbarCreatedMessage_ && message != 0) {
        OnTaskbarCreated();
        return 0;
    }
    switch (message) {
        case WM_ERASEBKGND:
            // Claims the background as erased, so the default procedure paints none over what
            // Paint draws.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return OnColourField(reinterpret_cast<HDC>(wParam));
        // The posted field rides in wParam.
        case kFieldExitMessage:
            OnFieldExit(static_cast<EditField>(wParam));
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_ACTIVATE:
            // Returning 0 instead of calling the default procedure keeps the focus where this code
            // puts it: on the window itself while a drawn element holds the focus, otherwise on
            // the last field that had it.
            if (LOWORD(wParam) != WA_INACTIVE) {
                if (drawnFocus_.has_value()) {
                    ::SetFocus(Handle());
                } else if (lastFocusedField_ != nullptr) {
                    ::SetFocus(lastFocusedField_);
                }
            }
            return 0;
        case kWindowKeyMessage:
            // lParam points to the key's MSG; 1 tells the sender the key was used.
            return OnWindowKey(*reinterpret_cast<const MSG*>(lParam)) ? 1 : 0;
        case WM_GETOBJECT:
            return OnGetObject(wParam, lParam);
        case kDefaultActionMessage:
            RunPostedDefaultAction(wParam, lParam);
            return 0;
        case kAnnounceStatusMessage:
            AnnounceStatus();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateFocusMark();
            return 0;
        case WM_UPDATEUISTATE:
            InvalidateFocusMark();
            // The focus mark is invalidated, then the default procedure still updates the UI
            // state.
            break;
        case WM_CONTEXTMENU:
            // From the keyboard (Shift+F10, the menu key) the message has no pointer position.
            if (lParam == -1) {
                OnKeyboardContextMenu();
                return 0;
            }
            break;
        // The window is not destroyed here; the form's close query decides what happens.
        case WM_CLOSE:
            if (form_ != nullptr) {
                form_->FormCloseQuery();
            }
            return 0;
        case WM_QUERYENDSESSION:
            return OnQueryEndSession();
        case WM_DESTROY:
            // However the program ends (the installer closing it, a failed start, an error),
            // an icon left behind would stay until the pointer passes over it.
            DeleteTrayIcon();
            ForgetAccessibleObjects();
            break;
        case WM_MOUSEMOVE:
            // The coordinates are cast to short so that positions left of or above the client area
            // keep their sign: a LOWORD of 0xFFFB gives -5.
            OnPointerMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            const MouseButton button =
                message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK   ? MouseButton::Left
                : message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK ? MouseButton::Right
                                                                           : MouseButton::Middle;
            const bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                                     message == WM_MBUTTONDBLCLK;
            OnPointerDown({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                          button, doubleClick);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const MouseButton button = message == WM_LBUTTONUP   ? MouseButton::Left
                                       : message == WM_RBUTTONUP ? MouseButton::Right
                                                                 : MouseButton::Middle;
            OnPointerUp({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                        button);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lParam names the window that gains the capture; only when that is another window
            // does this one's tracked press end.
            if (reinterpret_cast<HWND>(lParam) != Handle()) {
                captured_.reset();
            }
            return 0;
        case WM_SETCURSOR:
            // Only for the pointer over this window's own client area; TRUE stops the default
            // procedure from setting the class cursor.
            if (reinterpret_cast<HWND>(wParam) == Handle() && LOWORD(lParam) == HTCLIENT &&
                OnSetCursor()) {
                return TRUE;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcA(Handle(), message, wParam, lParam);
}

LRESULT MainWindow::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Commands from anything but the fields, or before a form is attached, are ignored.
    if (id < kFirstFieldId || id >= kFirstFieldId + fields_.size() || form_ == nullptr) {
        return 0;
    }
    const auto field = static_cast<EditField>(id - kFirstFieldId);
    const HWND edit = fields_[id - kFirstFieldId];
    switch (code) {
        case EN_CHANGE:
            // Text set by the program itself raises EN_CHANGE too; that change is not passed on as
            // typing.
            if (!settingFieldText_) {
                OnFieldChange(field, edit);
            }
            break;
        case EN_SETFOCUS:
            lastFocusedField_ = edit;
            // A field taking the focus ends the focus drawn on an element of the window, whose
            // mark must be repainted away.
            if (drawnFocus_.has_value()) {
                InvalidateFocusMark();
                drawnFocus_.reset();
            }
            FocusAnnounced();
            break;
        case EN_KILLFOCUS:
            ::PostMessageA(Handle(), kFieldExitMessage, static_cast<WPARAM>(field), 0);
            break;
        default:
            break;
    }
    return 0;
}

void MainWindow::OnFieldChange(EditField field, HWND edit) {
    // The field is read as UTF-16, and the form learns whether its text fits the system's
    // character set.
    const FieldText text = ReadFieldText(edit);
    form_->EditTextChanged(field, text.text, text.representable);
}

void MainWindow::OnTaskbarCreated() {
    // If the icon was never added, a restarted shell is not given one.
    if (!trayIconAdded_) {
        return;
    }
    if (trayStatus_ != nullptr) {
        trayStatus_->AddAgain();
    } else {
        trayIcon_.Add();
    }
}

LRESULT MainWindow::OnColourField(HDC dc) {
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    // A stock brush, so nothing has to delete it.
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
}

// A field is left when the focus moves on to another control of this window; the window losing
// the activation, to a message box or another program, leaves no field.
void MainWindow::OnFieldExit(EditField field) {
    const HWND focus = ::GetFocus();
    // Nothing happens with no form, with no focus, with the focus still on this field, or with the
    // focus outside this window.
    if (form_ == nullptr || focus == nullptr || focus == fields_[static_cast<int>(field)] ||
        !::IsChild(Handle(), focus)) {
        return;
    }
    // Only the username and password fields have exit handling; leaving any other field does
    // nothing.
    if (field == EditField::Username) {
        form_->Edit_UsernameExit();
    } else if (field == EditField::Password) {
        form_->Edit_PasswordExit();
    }
}

LRESULT MainWindow::OnQueryEndSession() {
    // TRUE lets the session end; with no form attached the answer is FALSE.
    return form_ != nullptr && form_->FormCloseQuery() ? TRUE : FALSE;
}

void MainWindow::OnTimer(WPARAM timerId) {
    if (form_ == nullptr) {
        return;
    }
    const auto timer = static_cast<WindowTimer>(timerId - kFirstTimerId);
    form_->RunTimer(timer);
    // Each tick of the update timer also paces the countdown shown to the user.
    if (timer == WindowTimer::UpdateTime) {
        PaceCountdown();
    }
}

void MainWindow::SetTimerEnabled(WindowTimer timer, bool enabled) {
    const UINT_PTR id = kFirstTimerId + static_cast<UINT_PTR>(timer);
    // The countdown state follows the update timer, and its tick length is 0 while that timer is
    // off.
    if (timer == WindowTimer::UpdateTime) {
        countdownOn_ = enabled;
        countdownTickMs_ = enabled ? TimerPeriodMs(timer) : 0;
    }
    // SetTimer with an ID already running replaces that timer, so enabling twice keeps one timer.
    if (enabled) {
        ::SetTimer(Handle(), id, static_cast<UINT>(TimerPeriodMs(timer)), nullptr);
    } else {
        ::KillTimer(Handle(), id);
    }
}

void MainWindow::StartTimer(WindowTimer timer, std::int64_t delayMs) {
    // After the clamp a negative delay becomes 0 and the value fits a UINT.
    const UINT_PTR id = kFirstTimerId + static_cast<UINT_PTR>(timer);
    // SetTimer raises anything below USER_TIMER_MINIMUM to it, and caps the rest.
    const std::int64_t bounded = std::clamp<std::int64_t>(delayMs, 0, USER_TIMER_MAXIMUM);
    ::SetTimer(Handle(), id, static_cast<UINT>(bounded), nullptr);
}

}  // namespace lumafort
