// The probe's questions to a window's MSAA objects, as a screen reader asks them:
//   msaa HWND                 the children of the window's client object, one a line: role
//                             number, role text, name, value, state bits in hex, default action,
//                             left, top, width and height on the screen
//   msaa-fields HWND          the same of the object of each edit field of the window
//   msaa-hit X Y              the element under a point of the screen: role number and text, name
//   msaa-do HWND NAME SECONDS runs the default action of the child named NAME, then takes the
//                             window's events for up to SECONDS, until a live-region change:
//                             "did" and the result, then per event its name and child id
#include "msaa_probe.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND ToWindow(const std::string& text) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text.c_str(), nullptr, 0)));
}

std::string Narrow(BSTR text) {
    if (text == nullptr) {
        return "";
    }
    std::string out;
    for (const wchar_t* c = text; *c != 0; ++c) {
        if (*c == L'\n') {
            out += "\\n";
        } else if (*c == L'\t') {
            out += "\\t";
        } else if (*c == L'\\') {
            out += "\\\\";
        } else {
            out += *c < 128 ? static_cast<char>(*c) : '?';
        }
    }
    ::SysFreeString(text);
    return out;
}

VARIANT Child(LONG id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// The role's number, a tab and the system's text for it (wine's texts differ from Windows').
std::string RoleText(IAccessible* object, LONG id) {
    VARIANT role;
    ::VariantInit(&role);
    if (FAILED(object->get_accRole(Child(id), &role)) || role.vt != VT_I4) {
        return "0\t?";
    }
    char text[64] = {};
    ::GetRoleTextA(static_cast<DWORD>(role.lVal), text, sizeof text);
    return std::to_string(role.lVal) + "\t" + text;
}

std::string Name(IAccessible* object, LONG id) {
    BSTR name = nullptr;
    object->get_accName(Child(id), &name);
    return Narrow(name);
}

void PrintElement(IAccessible* object, LONG id) {
    BSTR value = nullptr;
    object->get_accValue(Child(id), &value);
    VARIANT state;
    ::VariantInit(&state);
    object->get_accState(Child(id), &state);
    BSTR action = nullptr;
    object->get_accDefaultAction(Child(id), &action);
    LONG left = 0, top = 0, width = 0, height = 0;
    object->accLocation(&left, &top, &width, &height, Child(id));
    std::printf("%s\t%s\t%s\t%lx\t%s\t%ld\t%ld\t%ld\t%ld\n", RoleText(object, id).c_str(),
                Name(object, id).c_str(), Narrow(value).c_str(),
                state.vt == VT_I4 ? static_cast<unsigned long>(state.lVal) : 0UL,
                Narrow(action).c_str(), left, top, width, height);
}

IAccessible* ClientObject(HWND window) {
    IAccessible* object = nullptr;
    ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object));
    return object;
}

// Every child of the object: a simple one by its id, an object of its own as itself.
template <typename Visit>
void ForEachChild(IAccessible* object, Visit visit) {
    LONG count = 0;
    object->get_accChildCount(&count);
    if (count <= 0) {
        return;
    }
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    LONG obtained = 0;
    if (FAILED(::AccessibleChildren(object, 0, count, children.data(), &obtained))) {
        return;
    }
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& child = children[static_cast<std::size_t>(i)];
        if (child.vt == VT_I4) {
            visit(object, child.lVal);
        } else if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
            IAccessible* own = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                         reinterpret_cast<void**>(&own)))) {
                visit(own, CHILDID_SELF);
                own->Release();
            }
        }
        ::VariantClear(&child);
    }
}

void PrintChildren(HWND window) {
    IAccessible* object = ClientObject(window);
    if (object == nullptr) {
        return;
    }
    ForEachChild(object, [](IAccessible* parent, LONG id) { PrintElement(parent, id); });
    object->Release();
}

BOOL CALLBACK PrintField(HWND window, LPARAM) {
    char className[16] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "Edit") != 0) {
        return TRUE;
    }
    IAccessible* object = ClientObject(window);
    if (object != nullptr) {
        PrintElement(object, CHILDID_SELF);
        object->Release();
    }
    return TRUE;
}

void PrintHit(LONG x, LONG y) {
    IAccessible* object = nullptr;
    VARIANT child;
    ::VariantInit(&child);
    if (FAILED(::AccessibleObjectFromPoint(POINT{x, y}, &object, &child)) || object == nullptr) {
        return;
    }
    const LONG id = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
    std::printf("%s\t%s\n", RoleText(object, id).c_str(), Name(object, id).c_str());
    object->Release();
}

struct SeenEvent {
    DWORD event;
    LONG child;
};
std::vector<SeenEvent> seenEvents;
HWND watchedWindow = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    if (window == watchedWindow && object == OBJID_CLIENT) {
        seenEvents.push_back({event, child});
    }
}

const char* EventName(DWORD event) {
    switch (event) {
        case EVENT_OBJECT_VALUECHANGE:
            return "value-change";
        case EVENT_OBJECT_LIVEREGIONCHANGED:
            return "live-region-changed";
        case EVENT_OBJECT_FOCUS:
            return "focus";
        default:
            return "other";
    }
}

void DoDefault(HWND window, const std::string& name, DWORD seconds) {
    IAccessible* object = ClientObject(window);
    if (object == nullptr) {
        return;
    }
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    watchedWindow = window;
    seenEvents.clear();
    const HWINEVENTHOOK hook =
        ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, OnEvent,
                          process, 0, WINEVENT_OUTOFCONTEXT);
    HRESULT result = E_INVALIDARG;
    ForEachChild(object, [&](IAccessible* parent, LONG id) {
        if (result == E_INVALIDARG && Name(parent, id) == name) {
            result = parent->accDoDefaultAction(Child(id));
        }
    });
    std::printf("did\t%#lx\n", static_cast<unsigned long>(result));
    const DWORD end = ::GetTickCount() + seconds * 1000;
    bool live = false;
    while (!live && static_cast<LONG>(end - ::GetTickCount()) > 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
        for (const SeenEvent& seen : seenEvents) {
            live = live || seen.event == EVENT_OBJECT_LIVEREGIONCHANGED;
        }
    }
    for (const SeenEvent& seen : seenEvents) {
        std::printf("%s\t%ld\n", EventName(seen.event), seen.child);
    }
    if (hook != nullptr) {
        ::UnhookWinEvent(hook);
    }
    object->Release();
}

}  // namespace

bool AnswerAccessibility(const std::vector<std::string>& words) {
    static const bool comReady = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)comReady;
    const std::string& command = words[0];
    if (command == "msaa" && words.size() == 2) {
        PrintChildren(ToWindow(words[1]));
    } else if (command == "msaa-fields" && words.size() == 2) {
        ::EnumChildWindows(ToWindow(words[1]), PrintField, 0);
    } else if (command == "msaa-hit" && words.size() == 3) {
        PrintHit(std::strtol(words[1].c_str(), nullptr, 0),
                 std::strtol(words[2].c_str(), nullptr, 0));
    } else if (command == "msaa-do" && words.size() == 4) {
        DoDefault(ToWindow(words[1]), words[2],
                  static_cast<DWORD>(std::strtoul(words[3].c_str(), nullptr, 0)));
    } else {
        return false;
    }
    return true;
}
