// The nested message loop of a modal window: the owner takes no input meanwhile, while timers and
// the tray icon's messages of every window go on being handled.
#pragma once

#include <windows.h>

namespace lumafort {

// Runs messages until `done` is set or the program is asked to quit (the quit message is posted
// again for the outer loop). The owner is disabled meanwhile.
void RunModalLoop(HWND owner, const bool& done);

// Handles the messages waiting in the queue, then returns.
void DrainMessageQueue();

// Sent to a window that takes dialog keys with a key message for one of its windows (lParam: the
// MSG) before the dialog manager sees it; a nonzero answer says the window handled the key.
inline constexpr UINT kWindowKeyMessage = WM_APP + 3;

// Dispatches one message, giving the window it belongs to its dialog keys first when it has
// controls to move between.
void DispatchWithDialogKeys(MSG& message);

}  // namespace lumafort
