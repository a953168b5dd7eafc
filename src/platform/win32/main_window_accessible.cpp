// What screen readers are told of the main window's drawn elements.
#include "platform/win32/main_window.h"

namespace lumafort {

namespace {

// The child id of an element in the window's accessible object: its place in the element list,
// from 1 (0 is the window itself).
LONG ChildIdOf(WindowElementId element) {
    LONG id = 1;
    for (const WindowElementId stop : kTabOrder) {
        if (stop == element) {
            return id;
        }
        ++id;
    }
    return element.kind == ElementKind::Label ? id + element.index : CHILDID_SELF;
}

}  // namespace

void MainWindow::FocusAnnounced() {
    const std::optional<WindowElementId> focused = FocusedElement();
    if (focused.has_value() && focused->kind != ElementKind::Field) {
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, Handle(), OBJID_CLIENT, ChildIdOf(*focused));
    }
}

}  // namespace lumafort
