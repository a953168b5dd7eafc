// Adding and deleting the tray icon, and building and tracking the tray menu.
#include "platform/win32/tray_icon.h"

#include <shellapi.h>

#include <cstring>

#include "platform/win32/gdi_handles.h"
#include "platform/win32/tray_text.h"
#include "ui/main_app_form.h"
#include "ui/window_layout.h"

namespace lumafort {

namespace {

constexpr DWORD kTrayRecordBytes = NOTIFYICONDATAA_V2_SIZE;
static_assert(sizeof(void*) != 4 || kTrayRecordBytes == 488);
// The changes after the first record go through the UTF-16 record: the core's texts are cut by
// bytes, and on a double-byte code page only a conversion shows them whole (see tray_text.h).
constexpr DWORD kWideTrayRecordBytes = NOTIFYICONDATAW_V2_SIZE;

constexpr UINT kFirstMenuId = 100;
// How long a balloon asks to stay; the shell keeps it within its own bounds.
constexpr UINT kBalloonTimeoutMs = 10'000;
static_assert(kTrayMenuEntries.size() == 11);

// The record of our one icon, ANSI or wide, of the size given for its kind.
template <typename Record>
Record IconRecordOf(DWORD size, HWND window, HICON icon, UINT flags) {
    Record record{};
    record.cbSize = size;
    record.hWnd = window;
    record.uID = 0;
    record.uFlags = flags;
    record.uCallbackMessage = kTrayCallbackMessage;
    record.hIcon = icon;
    return record;
}

NOTIFYICONDATAA IconRecord(HWND window, HICON icon, UINT flags) {
    return IconRecordOf<NOTIFYICONDATAA>(kTrayRecordBytes, window, icon, flags);
}

NOTIFYICONDATAW WideIconRecord(HWND window, HICON icon, UINT flags) {
    return IconRecordOf<NOTIFYICONDATAW>(kWideTrayRecordBytes, window, icon, flags);
}

// Copies `text` into a record's field of `Size` UTF-16 units, with its terminating zero.
template <std::size_t Size>
void CopyWide(wchar_t (&field)[Size], const std::string& text) {
    const std::wstring wide = TrayWideText(text, Size - 1);
    wide.copy(field, Size - 1);
    field[wide.size() < Size ? wide.size() : Size - 1] = L'\0';
}

}  // namespace

void TrayIcon::Add() const {
    NOTIFYICONDATAA record = IconRecord(window_, icon_, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    std::strncpy(record.szTip, kApplicationTitle, sizeof record.szTip - 1);
    ::Shell_NotifyIconA(NIM_ADD, &record);
}

void TrayIcon::Add(HICON icon, const std::string& tip) const {
    NOTIFYICONDATAW record = WideIconRecord(window_, icon, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    CopyWide(record.szTip, tip);
    ::Shell_NotifyIconW(NIM_ADD, &record);
}

void TrayIcon::Modify(HICON icon, const std::string& tip) const {
    NOTIFYICONDATAW record = WideIconRecord(window_, icon, NIF_ICON | NIF_TIP);
    CopyWide(record.szTip, tip);
    ::Shell_NotifyIconW(NIM_MODIFY, &record);
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text, bool warning) const {
    NOTIFYICONDATAW record = WideIconRecord(window_, icon_, NIF_INFO);
    CopyWide(record.szInfoTitle, title);
    CopyWide(record.szInfo, text);
    record.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    record.uTimeout = kBalloonTimeoutMs;
    ::Shell_NotifyIconW(NIM_MODIFY, &record);
}

void TrayIcon::Delete() const {
    NOTIFYICONDATAA record = IconRecord(window_, icon_, NIF_MESSAGE | NIF_ICON);
    ::Shell_NotifyIconA(NIM_DELETE, &record);
}

bool TrayIcon::ScreenRect(RECT& rect) const {
    NOTIFYICONIDENTIFIER icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window_;
    icon.uID = 0;
    return SUCCEEDED(::Shell_NotifyIconGetRect(&icon, &rect)) && rect.right > rect.left;
}

void TrayIcon::ReturnFocus() const {
    NOTIFYICONDATAA record = IconRecord(window_, icon_, 0);
    ::Shell_NotifyIconA(NIM_SETFOCUS, &record);
}

TrayMenu::TrayMenu() {
    visible_.fill(true);
    SetItemVisible(TrayMenuItem::Hide, false);
    SetItemVisible(TrayMenuItem::Line2, false);
}

void TrayMenu::SetItemVisible(TrayMenuItem item, bool visible) {
    visible_[static_cast<int>(item)] = visible;
}

bool TrayMenu::Track(HWND window, POINT at, TrayMenuItem& chosen) const {
    UniqueMenu menu(::CreatePopupMenu());
    HMENU weblinks = nullptr;
    for (const TrayMenuEntry& entry : kTrayMenuEntries) {
        if (!ItemVisible(entry.item)) {
            continue;
        }
        const UINT id = kFirstMenuId + static_cast<UINT>(entry.item);
        if (entry.item == TrayMenuItem::Weblinks) {
            weblinks = ::CreatePopupMenu();
            ::AppendMenuA(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(weblinks),
                          entry.caption);
        } else if (entry.inWeblinks && weblinks != nullptr) {
            ::AppendMenuA(weblinks, MF_STRING, id, entry.caption);
        } else if (entry.caption == nullptr) {
            ::AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuA(menu.get(), MF_STRING, id, entry.caption);
        }
    }
    const UINT id = static_cast<UINT>(
        ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0,
                         window, nullptr));
    if (id < kFirstMenuId || id >= kFirstMenuId + kTrayMenuEntries.size()) {
        return false;
    }
    chosen = static_cast<TrayMenuItem>(id - kFirstMenuId);
    return true;
}

}  // namespace lumafort
