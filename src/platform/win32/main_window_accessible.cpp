// What screen readers are told of the main window: the MSAA objects of its drawn elements and of
// its fields, where the focus is, and each new status message.
#include "platform/win32/main_window.h"

#include <commctrl.h>

#include "platform/win32/field_text.h"

namespace lumafort {

namespace {

// The id under which FieldProc is put on each field; NameFields and ForgetAccessibleObjects must
// use the same one, or the removal would not find the subclass.
constexpr UINT_PTR kFieldSubclassId = 1;

// UI Automation's notification, where the system has it (Windows 10 1709 and later); the
// program runs on older systems too, so it is looked up rather than linked.
enum : int { kNotificationKindItemAdded = 0, kNotificationProcessingAll = 2 };
using ProviderFromAccessible = HRESULT(WINAPI*)(IAccessible*, long, DWORD, IUnknown**);
using RaiseNotification = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);

struct UiaNotifications {
    ProviderFromAccessible providerFromAccessible = nullptr;
    RaiseNotification raise = nullptr;
};

// The library is looked for once, on first use, and only in the system directory; either pointer
// stays null when the library or its export is absent, and AnnounceStatus checks both before
// raising anything.
const UiaNotifications& Uia() {
    static const UiaNotifications found = [] {
        UiaNotifications uia;
        const HMODULE core =
            ::LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (core != nullptr) {
            uia.providerFromAccessible = reinterpret_cast<ProviderFromAccessible>(
                reinterpret_cast<void*>(::GetProcAddress(core, "UiaProviderFromIAccessible")));
            uia.raise = reinterpret_cast<RaiseNotification>(
                reinterpret_cast<void*>(::GetProcAddress(core, "UiaRaiseNotificationEvent")));
        }
        return uia;
    }();
    return found;
}

// The newest message of the status box: its last line and the continuation lines before it.
std::string NewestMessage(const std::deque<std::string>& lines) {
    // Walks back from the last line, putting each in front, and stops after the first line that is
    // empty or does not start with a space: lines {"A", "B", " c", " d"} give " d", " c d", then
    // "B c d". No lines give an empty message.
    std::string message;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        message.insert(0, *line);
        if (line->empty() || line->front() != ' ') {
            break;
        }
    }
    return message;
}

// The last argument is the MainWindow that NameFields stored. A 0 from FieldObject (no model, or a
// handle that is not a field) leaves the request to the edit's own handling.
LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR window) {
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        const LRESULT answer = reinterpret_cast<MainWindow*>(window)->FieldObject(field, wParam);
        if (answer != 0) {
            return answer;
        }
    }
    return ::DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace

// Passes this window as the subclass's data, so the subclasses must come off, in
// ForgetAccessibleObjects, before the window goes.
void MainWindow::NameFields() {
    for (HWND field : fields_) {
        ::SetWindowSubclass(field, FieldProc, kFieldSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
}

// Each object is disconnected before this window's reference is released, and its slot cleared;
// the field subclasses then come off, so FieldProc no longer calls into this window.
void MainWindow::ForgetAccessibleObjects() {
    for (WindowAccessible*& object : accessibleObjects_) {
        if (object != nullptr) {
            object->Disconnect();
            object->Release();
            object = nullptr;
        }
    }
    for (HWND field : fields_) {
        ::RemoveWindowSubclass(field, FieldProc, kFieldSubclassId);
    }
}

// Slot 0 holds the window's object, slot 1 + i the object of field i; each is made on its first
// request and handed out again after that. A failed COM start is tried again on the next request.
LRESULT MainWindow::ObjectAnswer(std::size_t slot, std::optional<WindowElementId> only,
                                 WPARAM wParam) {
    if (form_ == nullptr) {
        return 0;
    }
    // The objects are handed to other processes through COM.
    if (!comReady_) {
        comReady_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    WindowAccessible*& object = accessibleObjects_[slot];
    if (object == nullptr) {
        object = new WindowAccessible(*this, only);
    }
    return ::LresultFromObject(__uuidof(IAccessible), wParam, object);
}

// Only the client object is answered here; every other object id goes to the default handling.
LRESULT MainWindow::OnGetObject(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return ::DefWindowProcA(Handle(), WM_GETOBJECT, wParam, lParam);
    }
    return ObjectAnswer(0, std::nullopt, wParam);
}

// Finds the field's index for its slot and element; a handle that is not one of the fields gets 0.
LRESULT MainWindow::FieldObject(HWND field, WPARAM wParam) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i] == field) {
            return ObjectAnswer(1 + i, ElementOf(static_cast<EditField>(i)), wParam);
        }
    }
    return 0;
}

HWND MainWindow::AccessibleWindow() {
    return Handle();
}

// Widths come from the window's font, so the elements' rectangles match what is drawn.
std::vector<AccessibleElement> MainWindow::CurrentElements() {
    if (form_ == nullptr) {
        return {};
    }
    return AccessibleElements(*form_,
                              [this](std::string_view text) { return font_.Measure(text).cx; });
}

std::optional<WindowElementId> MainWindow::CurrentFocus() {
    return FocusedElement();
}

// The count of 2 maps the RECT as its two corner points, from client to screen.
RECT MainWindow::ScreenBounds(const ElementRect& rect) {
    RECT bounds = ToRect(rect);
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// The point is made relative to the client area before the hit test.
std::optional<WindowElementId> MainWindow::ElementAtScreen(POINT point) {
    if (form_ == nullptr) {
        return std::nullopt;
    }
    ::ScreenToClient(Handle(), &point);
    return ElementAt(*form_, point.x, point.y,
                     [this](std::string_view text) { return font_.Measure(text).cx; });
}

// The element's kind and index travel in wParam and lParam and are rebuilt by
// RunPostedDefaultAction; false when the post fails.
bool MainWindow::PostDefaultAction(WindowElementId element) {
    return ::PostMessageA(Handle(), kDefaultActionMessage, static_cast<WPARAM>(element.kind),
                          static_cast<LPARAM>(element.index)) != FALSE;
}

void MainWindow::TakeFocus(WindowElementId element) {
    FocusElement(element);
}

// Fields are skipped: only drawn elements, children of the window's client object, are reported
// here with their child id.
void MainWindow::FocusAnnounced() {
    const std::optional<WindowElementId> focused = FocusedElement();
    if (focused.has_value() && focused->kind != ElementKind::Field) {
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, Handle(), OBJID_CLIENT, AccessibleChildId(*focused));
    }
}

// However many lines change in one go, only one message is posted until AnnounceStatus clears the
// flag.
void MainWindow::StatusChangedForReaders() {
    if (!statusAnnouncePending_) {
        statusAnnouncePending_ = true;
        ::PostMessageA(Handle(), kAnnounceStatusMessage, 0, 0);
    }
}

// Once the lines of one change have all arrived: scrolling changes the lines too, but only a new
// message is announced.
void MainWindow::AnnounceStatus() {
    // Cleared first, so a change arriving after this point posts again.
    statusAnnouncePending_ = false;
    if (form_ == nullptr) {
        return;
    }
    const LONG statusChild = AccessibleChildId(kStatusBoxElement);
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Handle(), OBJID_CLIENT, statusChild);
    const std::deque<std::string>& lines = form_->Log().StatusMessages();
    const std::string newest = NewestMessage(lines);
    // A scroll changes the lines but keeps their count and the newest message, so it ends here
    // after the value-change event.
    if (lines.size() == announcedLineCount_ && newest == announcedMessage_) {
        return;
    }
    // Recorded even when hidden or empty, so a message that came while hidden is not announced
    // once the window shows.
    announcedLineCount_ = lines.size();
    announcedMessage_ = newest;
    if (newest.empty() || ::IsWindowVisible(Handle()) == FALSE) {
        return;
    }
    ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, Handle(), OBJID_CLIENT, statusChild);
    const UiaNotifications& uia = Uia();
    WindowAccessible* object = accessibleObjects_[0];
    // The notification needs both functions and the window's object, which exists only once a
    // screen reader has asked for it.
    if (uia.providerFromAccessible == nullptr || uia.raise == nullptr || object == nullptr) {
        return;
    }
    IUnknown* provider = nullptr;
    if (SUCCEEDED(uia.providerFromAccessible(object, statusChild, 0, &provider)) &&
        provider != nullptr) {
        const std::wstring text = WideText(newest);
        BSTR display = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        BSTR activity = ::SysAllocString(L"Lumafort.StatusMessage");
        uia.raise(provider, kNotificationKindItemAdded, kNotificationProcessingAll, display,
                  activity);
        ::SysFreeString(display);
        ::SysFreeString(activity);
        provider->Release();
    }
}

// Without a model the posted action is dropped.
void MainWindow::RunPostedDefaultAction(WPARAM kind, LPARAM index) {
    if (form_ != nullptr) {
        DoDefaultAction(*form_, {static_cast<ElementKind>(kind), static_cast<int>(index)});
    }
}

}  // namespace lumafort
