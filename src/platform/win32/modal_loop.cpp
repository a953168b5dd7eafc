// Nested and draining message loops.
#include "platform/win32/modal_loop.h"

#include "platform/win32/window_classes.h"

namespace lumafort {

namespace {

// Windows of the program that hold focusable controls and so take dialog keys.
bool TakesDialogKeys(HWND root) {
    // Class names longer than the buffer are cut short and so match neither name.
    char className[32] = {};
    ::GetClassNameA(root, className, sizeof className);
    return lstrcmpA(className, kMainFormClassName) == 0 ||
           lstrcmpA(className, kAboutFormClassName) == 0;
}

}  // namespace

void DispatchWithDialogKeys(MSG& message) {
    // Messages for a child control are routed to its top-level window, which holds the dialog
    // keys.
    const HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && TakesDialogKeys(root)) {
        const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
        // The window sees each key first. Only keys it leaves go to IsDialogMessageW for Tab and
        // the like, and keys handled there are not translated or dispatched again.
        if (key &&
            ::SendMessageW(root, kWindowKeyMessage, 0, reinterpret_cast<LPARAM>(&message)) != 0) {
            return;
        }
        if (::IsDialogMessageW(root, &message)) {
            return;
        }
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void RunModalLoop(HWND owner, const bool& done) {
    // EnableWindow returns zero when the owner was enabled before, so the owner is enabled again
    // at the end only if it was enabled when the loop began.
    const bool ownerWasEnabled = owner != nullptr && !::EnableWindow(owner, FALSE);
    MSG message{};
    while (!done) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW took WM_QUIT off the queue; posting it again with the same exit code lets
        // the outer loop end too.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // -1 is an error, not a message; the loop stops rather than spin on it.
        if (got < 0) {
            break;
        }
        DispatchWithDialogKeys(message);
    }
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);
    }
}

void DrainMessageQueue() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is put back and draining stops, so the outer loop still sees it.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        DispatchWithDialogKeys(message);
    }
}

}  // namespace lumafort
