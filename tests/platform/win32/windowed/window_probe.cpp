// window-probe.exe: reads back what the windowed scenarios' program shows, from beside it in the
// same wine session. One command a line on standard input, the answer on standard output,
// ending with a line "end":
// Texts are written with \\, \t, \r and \n for a backslash, tab, carriage return and line feed.
//   top CLASS                 every top-level window of the class: handle, visible, enabled,
//                             style, extended style, window rectangle, client size, title
//   children HANDLE           every child window: class, visible, rectangle in the parent's
//                             client area, text
//   focus HANDLE              the class and text of the focused window of the handle's thread
//   processes NAME            how many processes of the session run the program file NAME
//   post HANDLE MSG W L       posts a message; send ... sends it and prints the result;
//                             notify ... sends it without waiting (SendNotifyMessage), so that
//                             it is delivered whenever the window's thread next takes sent
//                             messages, inside a send of its own included
//   squat NAME SDDL           creates (and holds, until unsquat or the end) a mutex of that name
//                             with that security descriptor: 1, or 0 and the error number
//   owner NAME                the SID of the owner of the mutex NAME, or "error" and the number
//   fake-tray HANDLE MESSAGES a notification area of the probe's own, above the shell's, that
//                             answers the next icon change of window HANDLE by sending it the
//                             MESSAGES (MSG,W,L;MSG,W,L...) first, each waited for, as a shell
//                             may send its own messages while the program waits for its answer
//   fake-tray-state           icon changes seen, and messages delivered inside one
//   fake-tray-end             gives the notification area back to the shell
//   char-wide HANDLE N CODE   types the UTF-16 unit CODE (WM_CHAR through PostMessageW, so it
//                             passes the program's message loop) at the end of the text of the
//                             Nth (from 0) edit field of the window
//   shell-restarted HANDLE    what a restarted shell does to the window: its tray icon (uID 0)
//                             is gone, and the shell's "TaskbarCreated" message is sent to it
//   tray HANDLE               1 while the window has a tray icon (uID 0), else 0
//   tray-rect HWND            where the shell says the window's icon lies: "rect" and its left,
//                             top, right and bottom, or "error" and the result
//   tray-tooltips             the tooltips of the shell's tray icons, read from the shell's
//                             process: "tip" or "balloon", visible, the icon window's left, top,
//                             right and bottom, and the text (wine gives no balloon title back)
//   registry                  the values of the settings key: name, type, bytes in hex
//   clear-registry            deletes the settings key
//   security VIEW PATH        the owner and DACL of the key PATH under HKEY_LOCAL_MACHINE in the
//                             32 or 64 bit view: "sddl" and its SDDL, "owner" and its SID,
//                             "protected" 1 or 0, then per ACE "ace", its type, flags, access
//                             mask in hex and SID
//   store-dword NAME VALUE    stores a number as the settings value NAME
//   link-settings-key TARGET  makes the (absent) settings key a registry link to TARGET, a key's
//                             full name (\Registry\Machine\...): "ok", or "error" and the number
//   unlink-settings-key       deletes the settings key as itself if it is a link
//   url-handler FILE          makes this program the http handler, recording into FILE
//   remove-url-handler        gives http back to the prefix's own handler
//   element NAME              where an element of the main window's table lies: its left, top,
//                             width and height; for a tray menu item "menu" and its access key
//   version FILE              the version block of a program file: file and product version,
//                             then name and value of each string
//   stop-service NAME         sends a service the stop control and waits, up to a minute, until
//                             it reports STOPPED: "stopped" and the milliseconds from the control
//                             being sent, or "error" and the error number
//   control-service NAME CODE sends a service a control code: "ok", or "error" and the number
//   frames-by-wine            wine draws the windows' frames and title bars itself, as Windows
//                             does, rather than leaving them to an X window manager
// and the msaa commands of msaa_probe.cpp.
// Run as "window-probe.exe record-url FILE URL" it is the test prefix's http handler: it appends
// the address it was asked to open to FILE.
#include <windows.h>

#include <aclapi.h>
#include <commctrl.h>
#include <sddl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "msaa_probe.h"
#include "ui/window_layout.h"

namespace {

constexpr const char* kSettingsParent = "SOFTWARE\\Lumafort";
constexpr const char* kSettingsKey = "SOFTWARE\\Lumafort\\Dynamic DNS Service";
constexpr REGSAM kSettingsView = KEY_WOW64_32KEY;
constexpr DWORD kSendTimeoutMs = 20000;

HWND ToHandle(const char* text) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text, nullptr, 0)));
}

// A text on one line of the answer: a backslash, tab, carriage return and line feed are written
// \\, \t, \r and \n.
std::string Escaped(const char* text) {
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped += *c;
        }
    }
    return escaped;
}

std::string TextOf(HWND window) {
    char text[1024] = {};
    DWORD_PTR length = 0;
    ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                          SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
    return Escaped(text);
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

struct TopSearch {
    std::string className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopSearch*>(data);
    if (ClassOf(window) == search->className) {
        search->found.push_back(window);
    }
    return TRUE;
}

void ListTop(const char* className) {
    TopSearch search{className, {}};
    ::EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        RECT bounds{};
        RECT client{};
        ::GetWindowRect(window, &bounds);
        ::GetClientRect(window, &client);
        std::printf("%llu\t%d\t%d\t%lu\t%lu\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                    ::IsWindowVisible(window) ? 1 : 0, ::IsWindowEnabled(window) ? 1 : 0,
                    static_cast<unsigned long>(::GetWindowLongA(window, GWL_STYLE)),
                    static_cast<unsigned long>(::GetWindowLongA(window, GWL_EXSTYLE)), bounds.left,
                    bounds.top, bounds.right, bounds.bottom, client.right, client.bottom,
                    TextOf(window).c_str());
    }
}

BOOL CALLBACK PrintChild(HWND child, LPARAM parentData) {
    const HWND parent = reinterpret_cast<HWND>(parentData);
    if (::GetParent(child) != parent) {
        return TRUE;
    }
    RECT bounds{};
    ::GetWindowRect(child, &bounds);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    std::printf("%s\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", ClassOf(child).c_str(),
                ::IsWindowVisible(child) ? 1 : 0, bounds.left, bounds.top,
                bounds.right - bounds.left, bounds.bottom - bounds.top, TextOf(child).c_str());
    return TRUE;
}

void PrintFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        std::printf("%s\t%s\n", ClassOf(info.hwndFocus).c_str(), TextOf(info.hwndFocus).c_str());
    }
}

void PrintProcessCount(const std::string& name) {
    int count = 0;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32First(snapshot, &entry); more;
             more = ::Process32Next(snapshot, &entry)) {
            count += ::lstrcmpiA(entry.szExeFile, name.c_str()) == 0 ? 1 : 0;
        }
        ::CloseHandle(snapshot);
    }
    std::printf("%d\n", count);
}

void Message(bool send, const char* handle, const char* message, const char* wParam,
             const char* lParam) {
    const HWND window = ToHandle(handle);
    const UINT number = static_cast<UINT>(std::strtoul(message, nullptr, 0));
    const WPARAM w = static_cast<WPARAM>(std::strtoull(wParam, nullptr, 0));
    const LPARAM l = static_cast<LPARAM>(std::strtoll(lParam, nullptr, 0));
    if (send) {
        DWORD_PTR result = 0;
        const LRESULT done =
            ::SendMessageTimeoutA(window, number, w, l, SMTO_NORMAL, kSendTimeoutMs, &result);
        std::printf("%d\t%llu\n", done != 0 ? 1 : 0, static_cast<unsigned long long>(result));
    } else {
        std::printf("%d\n", ::PostMessageA(window, number, w, l) ? 1 : 0);
    }
}

void Notify(const char* handle, const char* message, const char* wParam, const char* lParam) {
    const HWND window = ToHandle(handle);
    const UINT number = static_cast<UINT>(std::strtoul(message, nullptr, 0));
    const WPARAM w = static_cast<WPARAM>(std::strtoull(wParam, nullptr, 0));
    const LPARAM l = static_cast<LPARAM>(std::strtoll(lParam, nullptr, 0));
    std::printf("%d\n", ::SendNotifyMessageA(window, number, w, l) ? 1 : 0);
}

std::vector<HANDLE> squatted;

void Squat(const std::string& name, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        std::printf("0\t%lu\n", ::GetLastError());
        return;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE mutex = ::CreateMutexA(&attributes, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    if (mutex == nullptr || error == ERROR_ALREADY_EXISTS) {
        std::printf("0\t%lu\n", error);
        if (mutex != nullptr) {
            ::CloseHandle(mutex);
        }
        return;
    }
    squatted.push_back(mutex);
    std::printf("1\n");
}

void Unsquat() {
    for (const HANDLE mutex : squatted) {
        ::CloseHandle(mutex);
    }
    squatted.clear();
}

void PrintOwner(const std::string& name) {
    const HANDLE mutex = ::OpenMutexA(READ_CONTROL, FALSE, name.c_str());
    if (mutex == nullptr) {
        std::printf("error\t%lu\n", ::GetLastError());
        return;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                                          &owner, nullptr, nullptr, nullptr, &descriptor);
    ::CloseHandle(mutex);
    char* text = nullptr;
    if (error != ERROR_SUCCESS || !::ConvertSidToStringSidA(owner, &text)) {
        std::printf("error\t%lu\n", error);
    } else {
        std::printf("%s\n", text);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
}

struct FakeTray {
    HANDLE thread = nullptr;
    HANDLE ready = nullptr;
    HWND window = nullptr;
    HWND program = nullptr;
    std::vector<std::array<unsigned long long, 3>> messages;
    bool armed = false;
    LONG changes = 0;
    LONG delivered = 0;
};

FakeTray fakeTray;

LRESULT CALLBACK FakeTrayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        ::InterlockedIncrement(&fakeTray.changes);
        if (fakeTray.armed && reinterpret_cast<HWND>(wParam) == fakeTray.program) {
            fakeTray.armed = false;
            for (const auto& [number, w, l] : fakeTray.messages) {
                DWORD_PTR result = 0;
                if (::SendMessageTimeoutA(fakeTray.program, static_cast<UINT>(number),
                                          static_cast<WPARAM>(w), static_cast<LPARAM>(l),
                                          SMTO_NORMAL, kSendTimeoutMs, &result) != 0) {
                    ::InterlockedIncrement(&fakeTray.delivered);
                }
            }
        }
        return TRUE;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI RunFakeTray(void*) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = FakeTrayProcedure;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    ::RegisterClassA(&windowClass);
    fakeTray.window =
        ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 0,
                          0, nullptr, nullptr, windowClass.hInstance, nullptr);
    ::SetEvent(fakeTray.ready);
    MSG message{};
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageA(&message);
    }
    return 0;
}

void StartFakeTray(const char* handle, const std::string& messages) {
    if (fakeTray.thread == nullptr) {
        fakeTray.ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        fakeTray.thread = ::CreateThread(nullptr, 0, RunFakeTray, nullptr, 0, nullptr);
        ::WaitForSingleObject(fakeTray.ready, INFINITE);
    }
    fakeTray.messages.clear();
    std::size_t start = 0;
    while (start < messages.size()) {
        const std::size_t end = std::min(messages.find(';', start), messages.size());
        std::array<unsigned long long, 3> entry{};
        std::sscanf(messages.substr(start, end - start).c_str(), "%lli,%lli,%lli", &entry[0],
                    &entry[1], &entry[2]);
        fakeTray.messages.push_back(entry);
        start = end + 1;
    }
    fakeTray.program = ToHandle(handle);
    fakeTray.changes = 0;
    fakeTray.delivered = 0;
    fakeTray.armed = true;
    std::printf("%d\n", fakeTray.window != nullptr ? 1 : 0);
}

void EndFakeTray() {
    if (fakeTray.thread != nullptr) {
        ::PostMessageA(fakeTray.window, WM_CLOSE, 0, 0);
        ::WaitForSingleObject(fakeTray.thread, INFINITE);
        ::CloseHandle(fakeTray.thread);
        ::CloseHandle(fakeTray.ready);
        fakeTray = FakeTray{};
    }
}

void PostWideChar(const char* handle, const char* index, const char* code) {
    HWND field = nullptr;
    for (long n = std::strtol(index, nullptr, 0); n >= 0; --n) {
        field = ::FindWindowExA(ToHandle(handle), field, "Edit", nullptr);
    }
    const auto unit = static_cast<WPARAM>(std::strtoul(code, nullptr, 0));
    // The End key first, through the same queue: the field may have its text selected.
    const bool posted = field != nullptr && ::PostMessageW(field, WM_KEYDOWN, VK_END, 1) &&
                        ::PostMessageW(field, WM_CHAR, unit, 1);
    std::printf("%d\n", posted ? 1 : 0);
}

void ShellRestarted(HWND window) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V2_SIZE;
    record.hWnd = window;
    record.uID = 0;
    const bool deleted = ::Shell_NotifyIconA(NIM_DELETE, &record) != FALSE;
    DWORD_PTR result = 0;
    const bool sent = ::SendMessageTimeoutA(window, ::RegisterWindowMessageA("TaskbarCreated"), 0,
                                            0, SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
    std::printf("%d\n", deleted && sent ? 1 : 0);
}

void PrintTray(HWND window) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V2_SIZE;
    record.hWnd = window;
    record.uID = 0;
    record.uFlags = 0;
    std::printf("%d\n", ::Shell_NotifyIconA(NIM_MODIFY, &record) ? 1 : 0);
}

// Where the shell says a window's icon lies: "rect" and its left, top, right and bottom, or
// "error" and the result.
void PrintTrayRect(HWND window) {
    NOTIFYICONIDENTIFIER icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    RECT rect{};
    const HRESULT result = ::Shell_NotifyIconGetRect(&icon, &rect);
    if (FAILED(result)) {
        std::printf("error\t%#lx\n", static_cast<unsigned long>(result));
        return;
    }
    std::printf("rect\t%ld\t%ld\t%ld\t%ld\n", rect.left, rect.top, rect.right, rect.bottom);
}

// Memory in another process, for the messages whose arguments point at a structure: the
// tooltips of the shell's tray icons live in the shell's process.
class RemoteBuffer {
  public:
    RemoteBuffer(DWORD pid, SIZE_T bytes)
        : process_(
              ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
          bytes_(bytes) {
        if (process_ != nullptr) {
            data_ = static_cast<BYTE*>(
                ::VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
        }
    }
    ~RemoteBuffer() {
        if (data_ != nullptr) {
            ::VirtualFreeEx(process_, data_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            ::CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    BYTE* data() const { return data_; }
    bool Write(SIZE_T offset, const void* from, SIZE_T bytes) const {
        return offset + bytes <= bytes_ &&
               ::WriteProcessMemory(process_, data_ + offset, from, bytes, nullptr);
    }
    bool Read(const void* at, void* into, SIZE_T bytes) const {
        return ::ReadProcessMemory(process_, at, into, bytes, nullptr);
    }

  private:
    HANDLE process_;
    SIZE_T bytes_;
    BYTE* data_ = nullptr;
};

constexpr SIZE_T kToolTextChars = 1024;
constexpr LONG kBalloonStyle = 0x40;  // TTS_BALLOON

std::string Narrow(const wchar_t* text) {
    char narrow[kToolTextChars * 2] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    return Escaped(narrow);
}

BOOL CALLBACK CollectTooltips(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<std::vector<HWND>*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (ClassOf(window) == "tooltips_class32" && pid != ::GetCurrentProcessId()) {
        found->push_back(window);
    }
    return TRUE;
}

// The first tool of a tooltip window in another process: its window and its text.
void PrintTooltip(HWND tooltip) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(tooltip, &pid);
    const RemoteBuffer remote(
        pid, sizeof(TTTOOLINFOW) + kToolTextChars * sizeof(wchar_t) + sizeof(TTGETTITLE));
    if (remote.data() == nullptr || ::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
        return;
    }
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.lpszText = reinterpret_cast<LPWSTR>(remote.data() + sizeof info);
    remote.Write(0, &info, sizeof info);
    ::SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(remote.data()));
    remote.Read(remote.data(), &info, sizeof info);
    remote.Write(0, &info, sizeof info);
    ::SendMessageW(tooltip, TTM_GETTEXTW, kToolTextChars, reinterpret_cast<LPARAM>(remote.data()));
    wchar_t text[kToolTextChars] = {};
    remote.Read(remote.data() + sizeof info, text, sizeof text - sizeof(wchar_t));

    RECT icon{};
    ::GetWindowRect(info.hwnd, &icon);
    const bool balloon = (::GetWindowLongW(tooltip, GWL_STYLE) & kBalloonStyle) != 0;
    std::printf("%s\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", balloon ? "balloon" : "tip",
                ::IsWindowVisible(tooltip) ? 1 : 0, icon.left, icon.top, icon.right, icon.bottom,
                Narrow(text).c_str());
}

// What the shell shows of the tray icons through its tooltips: each tip and balloon.
void PrintTrayTooltips() {
    std::vector<HWND> tooltips;
    ::EnumWindows(CollectTooltips, reinterpret_cast<LPARAM>(&tooltips));
    for (HWND tooltip : tooltips) {
        PrintTooltip(tooltip);
    }
}

void PrintRegistry() {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | kSettingsView, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        DWORD nameLength = sizeof name;
        BYTE data[4096] = {};
        DWORD dataLength = sizeof data;
        DWORD type = 0;
        if (::RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &dataLength) !=
            ERROR_SUCCESS) {
            break;
        }
        std::printf("%s\t%lu\t", name, type);
        for (DWORD i = 0; i < dataLength; ++i) {
            std::printf("%02x", data[i]);
        }
        std::printf("\n");
    }
    ::RegCloseKey(key);
}

void StoreDword(const std::string& name, DWORD value) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0,
                          KEY_WRITE | kSettingsView, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value);
        ::RegCloseKey(key);
    }
}

void LinkSettingsKey(const std::string& target) {
    HKEY key = nullptr;
    LONG result =
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_CREATE_LINK,
                          KEY_ALL_ACCESS | kSettingsView, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        const std::wstring wide(target.begin(), target.end());
        result = ::RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                                  reinterpret_cast<const BYTE*>(wide.data()),
                                  static_cast<DWORD>(wide.size() * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    if (result == ERROR_SUCCESS) {
        std::printf("ok\n");
    } else {
        std::printf("error\t%ld\n", result);
    }
}

// A link is deleted by its own handle: RegDeleteKey and RegDeleteTree would follow it.
void UnlinkSettingsKey() {
    using DeleteKey = LONG(WINAPI*)(HANDLE);
    const auto deleteKey = reinterpret_cast<DeleteKey>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtDeleteKey")));
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, REG_OPTION_OPEN_LINK,
                        DELETE | KEY_QUERY_VALUE | kSettingsView, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = REG_NONE;
    if (::RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
            ERROR_SUCCESS &&
        type == REG_LINK) {
        deleteKey(key);
    }
    ::RegCloseKey(key);
}

void ClearRegistry() {
    HKEY parent = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsParent, 0, KEY_ALL_ACCESS | kSettingsView,
                        &parent) == ERROR_SUCCESS) {
        ::RegDeleteTreeA(parent, "Dynamic DNS Service");
        ::RegCloseKey(parent);
    }
}

void PrintAces(PACL dacl) {
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        char* sid = nullptr;
        if (!::GetAce(dacl, index, &ace)) {
            break;
        }
        // Allowed and denied ACEs share this layout: header, mask, then the SID.
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        ::ConvertSidToStringSidA(const_cast<DWORD*>(&allowed->SidStart), &sid);
        std::printf("ace\t%u\t%u\t0x%lx\t%s\n", allowed->Header.AceType, allowed->Header.AceFlags,
                    static_cast<unsigned long>(allowed->Mask), sid != nullptr ? sid : "?");
        ::LocalFree(sid);
    }
}

void PrintSecurity(const std::string& view, const std::string& path) {
    HKEY key = nullptr;
    const REGSAM sam = READ_CONTROL | (view == "32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &key) != ERROR_SUCCESS) {
        return;
    }
    std::vector<BYTE> descriptor(4096);
    DWORD size = static_cast<DWORD>(descriptor.size());
    constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    const LONG read = ::RegGetKeySecurity(key, kParts, descriptor.data(), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        std::printf("error\t%ld\n", read);
        return;
    }
    char* sddl = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                           kParts, &sddl, nullptr);
    std::printf("sddl\t%s\n", sddl != nullptr ? sddl : "?");
    ::LocalFree(sddl);
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    char* ownerText = nullptr;
    if (::GetSecurityDescriptorOwner(descriptor.data(), &owner, &ownerDefaulted) &&
        owner != nullptr) {
        ::ConvertSidToStringSidA(owner, &ownerText);
    }
    std::printf("owner\t%s\n", ownerText != nullptr ? ownerText : "?");
    ::LocalFree(ownerText);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor.data(), &control, &revision);
    std::printf("protected\t%d\n", (control & SE_DACL_PROTECTED) != 0 ? 1 : 0);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (::GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted) && present) {
        PrintAces(dacl);
    }
}

constexpr const char* kUrlHandlerKey = "http\\shell\\open\\command";

// The prefix's own http handler while the recorder stands in for it.
std::string savedUrlHandler;

std::string UrlHandler() {
    char command[1024] = {};
    LONG size = sizeof command;
    if (::RegQueryValueA(HKEY_CLASSES_ROOT, kUrlHandlerKey, command, &size) != ERROR_SUCCESS) {
        return {};
    }
    return command;
}

void WriteUrlHandler(const std::string& command) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, kUrlHandlerKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>(command.size() + 1));
        ::RegCloseKey(key);
    }
}

void SetUrlHandler(const std::string& recordFile) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    savedUrlHandler = UrlHandler();
    WriteUrlHandler(std::string("\"") + self + "\" record-url \"" + recordFile + "\" \"%1\"");
}

void RemoveUrlHandler() {
    if (!savedUrlHandler.empty()) {
        WriteUrlHandler(savedUrlHandler);
    }
}

void FramesByWine() {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_WRITE,
                          nullptr, &key, nullptr) == ERROR_SUCCESS) {
        static constexpr char kNo[] = "N";
        ::RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof kNo);
        ::RegCloseKey(key);
    }
}

void PrintRect(const lumafort::ElementRect& rect) {
    std::printf("%d\t%d\t%d\t%d\n", rect.left, rect.top, rect.width, rect.height);
}

void PrintElement(const std::string& name) {
    for (const auto& element : lumafort::kImageButtonElements) {
        if (name == element.name) {
            return PrintRect(element.rect);
        }
    }
    for (const auto& element : lumafort::kEditFieldElements) {
        if (name == element.name) {
            return PrintRect(element.rect);
        }
    }
    for (const auto& element : lumafort::kMainWebLinkElements) {
        if (name == element.name) {
            return PrintRect(element.rect);
        }
    }
    if (name == "Image_StatusArea") {
        return PrintRect(lumafort::kStatusAreaRect);
    }
    for (const auto& entry : lumafort::kTrayMenuEntries) {
        const char* key = entry.caption != nullptr ? std::strchr(entry.caption, '&') : nullptr;
        if (name == entry.name && key != nullptr) {
            std::printf("menu\t%c\n", key[1]);
        }
    }
}

void PrintVersion(const std::string& file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !::GetFileVersionInfoA(file.c_str(), 0, size, block.data())) {
        return;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) {
        std::printf("FileVersion\t%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                    fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF);
        std::printf("ProductVersion\t%lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
                    fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
                    fixed->dwProductVersionLS & 0xFFFF);
    }
    for (const char* name : {"CompanyName", "FileDescription", "LegalCopyright", "ProductName",
                             "FileVersion", "ProductVersion"}) {
        char* value = nullptr;
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (::VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value),
                             &length)) {
            std::printf("String%s\t%s\n", name, value);
        }
    }
}

// Times a stop from in here: starting sc.exe twice under wine takes longer than the stop itself.
void StopService(const std::string& name) {
    constexpr ULONGLONG kStopWaitMs = 60'000;
    constexpr DWORD kPollMs = 10;
    const SC_HANDLE manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service =
        manager != nullptr
            ? ::OpenServiceA(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS)
            : nullptr;
    SERVICE_STATUS status{};
    const ULONGLONG start = ::GetTickCount64();
    if (service == nullptr || !::ControlService(service, SERVICE_CONTROL_STOP, &status)) {
        std::printf("error\t%lu\n", ::GetLastError());
    } else {
        while (::QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED &&
               ::GetTickCount64() - start < kStopWaitMs) {
            ::Sleep(kPollMs);
        }
        std::printf("stopped\t%llu\n", ::GetTickCount64() - start);
    }
    if (service != nullptr) {
        ::CloseServiceHandle(service);
    }
    if (manager != nullptr) {
        ::CloseServiceHandle(manager);
    }
}

void ControlServiceCode(const std::string& name, DWORD code) {
    const SC_HANDLE manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = manager != nullptr
                                  ? ::OpenServiceA(manager, name.c_str(), SERVICE_PAUSE_CONTINUE)
                                  : nullptr;
    SERVICE_STATUS status{};
    if (service != nullptr && ::ControlService(service, code, &status)) {
        std::printf("ok\n");
    } else {
        std::printf("error\t%lu\n", ::GetLastError());
    }
    if (service != nullptr) {
        ::CloseServiceHandle(service);
    }
    if (manager != nullptr) {
        ::CloseServiceHandle(manager);
    }
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string::npos ? line.size() : tab;
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

void Run(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (AnswerAccessibility(words)) {
        return;
    }
    if (command == "top" && words.size() == 2) {
        ListTop(words[1].c_str());
    } else if (command == "children" && words.size() == 2) {
        const HWND parent = ToHandle(words[1].c_str());
        ::EnumChildWindows(parent, PrintChild, reinterpret_cast<LPARAM>(parent));
    } else if (command == "focus" && words.size() == 2) {
        PrintFocus(ToHandle(words[1].c_str()));
    } else if (command == "processes" && words.size() == 2) {
        PrintProcessCount(words[1]);
    } else if ((command == "post" || command == "send") && words.size() == 5) {
        Message(command == "send", words[1].c_str(), words[2].c_str(), words[3].c_str(),
                words[4].c_str());
    } else if (command == "notify" && words.size() == 5) {
        Notify(words[1].c_str(), words[2].c_str(), words[3].c_str(), words[4].c_str());
    } else if (command == "squat" && words.size() == 3) {
        Squat(words[1], words[2]);
    } else if (command == "unsquat") {
        Unsquat();
    } else if (command == "fake-tray" && words.size() == 3) {
        StartFakeTray(words[1].c_str(), words[2]);
    } else if (command == "fake-tray-state") {
        std::printf("%ld\t%ld\n", fakeTray.changes, fakeTray.delivered);
    } else if (command == "fake-tray-end") {
        EndFakeTray();
    } else if (command == "owner" && words.size() == 2) {
        PrintOwner(words[1]);
    } else if (command == "char-wide" && words.size() == 4) {
        PostWideChar(words[1].c_str(), words[2].c_str(), words[3].c_str());
    } else if (command == "shell-restarted" && words.size() == 2) {
        ShellRestarted(ToHandle(words[1].c_str()));
    } else if (command == "tray" && words.size() == 2) {
        PrintTray(ToHandle(words[1].c_str()));
    } else if (command == "tray-rect" && words.size() == 2) {
        PrintTrayRect(ToHandle(words[1].c_str()));
    } else if (command == "tray-tooltips") {
        PrintTrayTooltips();
    } else if (command == "registry") {
        PrintRegistry();
    } else if (command == "security" && words.size() == 3) {
        PrintSecurity(words[1], words[2]);
    } else if (command == "link-settings-key" && words.size() == 2) {
        LinkSettingsKey(words[1]);
    } else if (command == "unlink-settings-key") {
        UnlinkSettingsKey();
    } else if (command == "clear-registry") {
        ClearRegistry();
    } else if (command == "store-dword" && words.size() == 3) {
        StoreDword(words[1], static_cast<DWORD>(std::strtoul(words[2].c_str(), nullptr, 0)));
    } else if (command == "url-handler" && words.size() == 2) {
        SetUrlHandler(words[1]);
    } else if (command == "remove-url-handler") {
        RemoveUrlHandler();
    } else if (command == "element" && words.size() == 2) {
        PrintElement(words[1]);
    } else if (command == "version" && words.size() == 2) {
        PrintVersion(words[1]);
    } else if (command == "control-service" && words.size() == 3) {
        ControlServiceCode(words[1],
                           static_cast<DWORD>(std::strtoul(words[2].c_str(), nullptr, 0)));
    } else if (command == "stop-service" && words.size() == 2) {
        StopService(words[1]);
    } else if (command == "frames-by-wine") {
        FramesByWine();
    } else {
        std::printf("error: unknown command\n");
    }
}

int RecordUrl(const char* file, const char* url) {
    std::FILE* out = std::fopen(file, "a");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%s\n", url);
    std::fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "record-url") == 0) {
        return RecordUrl(argv[2], argv[3]);
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (!line.empty()) {
            Run(Split(line));
        }
        std::printf("end\n");
        std::fflush(stdout);
    }
    return 0;
}
