// What screen readers are told of the about window: the program's name and version as the picture
// shows them, the two web links (unavailable on the splash) and OK.
#include "build_config.h"
#include "platform/win32/about_window.h"
#include "ui/window_scale.h"

namespace lumafort {

namespace {

// Where the picture shows the program's name and version, in layout units.
constexpr ElementRect kAboutVersionRect = {72, 108, 270, 28};
// The label and the button are each the only one of their kind, hence index 0.
constexpr WindowElementId kVersionElement = {ElementKind::Label, 0};
constexpr WindowElementId kOkElement = {ElementKind::Button, 0};

}  // namespace

HWND AboutWindow::AccessibleWindow() {
    return Handle();
}

// Rebuilt on each call, so the links' availability follows the form's current state. The order is
// version, links, then OK, and ElementAtScreen searches in that order.
std::vector<AccessibleElement> AboutWindow::CurrentElements() {
    std::vector<AccessibleElement> elements;
    AccessibleElement version;
    version.id = kVersionElement;
    version.role = AccessibleRole::Label;
    // Rectangles stay in layout units; ScreenBounds scales them when asked.
    version.rect = kAboutVersionRect;
    version.name = std::string(kApplicationTitle) + ", version " + kProgramVersion;
    version.readOnly = true;
    elements.push_back(version);
    for (const WebLinkElement& link : kAboutWebLinkElements) {
        AccessibleElement element;
        element.id = ElementOf(link.link);
        element.role = AccessibleRole::Link;
        element.elementName = link.name;
        element.rect = link.rect;
        element.name = link.address;
        element.action = DefaultAction::Jump;
        element.unavailable = !form_.LinksEnabled();
        elements.push_back(element);
    }
    AccessibleElement ok;
    ok.id = kOkElement;
    ok.role = AccessibleRole::PushButton;
    ok.elementName = "AboutOKButton";
    ok.rect = kAboutOkButtonRect;
    ok.name = kAboutOkCaption;
    ok.action = DefaultAction::Press;
    ok.focusable = true;
    elements.push_back(ok);
    return elements;
}

std::optional<WindowElementId> AboutWindow::CurrentFocus() {
    // Only OK can hold the keyboard focus; focus anywhere else is reported as none.
    if (okButton_ != nullptr && ::GetFocus() == okButton_) {
        return kOkElement;
    }
    return std::nullopt;
}

// Scales the layout rectangle to pixels, then maps both corners from client to screen coordinates,
// since a RECT is laid out as two POINTs.
RECT AboutWindow::ScreenBounds(const ElementRect& rect) {
    const ElementRect scaled = ScaleRect(rect, scale_);
    RECT bounds{scaled.left, scaled.top, scaled.left + scaled.width, scaled.top + scaled.height};
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// The first element whose rectangle holds the point wins.
std::optional<WindowElementId> AboutWindow::ElementAtScreen(POINT point) {
    ::ScreenToClient(Handle(), &point);
    const int x = PixelsToLayout(point.x, scale_);
    const int y = PixelsToLayout(point.y, scale_);
    for (const AccessibleElement& element : CurrentElements()) {
        if (element.rect.Contains(x, y)) {
            return element.id;
        }
    }
    return std::nullopt;
}

// Posted rather than run, so the action waits until the screen reader's call has returned. Returns
// false when the post fails.
bool AboutWindow::PostDefaultAction(WindowElementId element) {
    return ::PostMessageA(Handle(), kAboutDefaultActionMessage, static_cast<WPARAM>(element.kind),
                          static_cast<LPARAM>(element.index)) != FALSE;
}

void AboutWindow::TakeFocus(WindowElementId element) {
    if (element == kOkElement) {
        ::SetFocus(okButton_);
    }
}

// OK works in either mode. Links do nothing while the form has them disabled.
void AboutWindow::RunDefaultAction(WindowElementId element) {
    if (element == kOkElement) {
        form_.AboutOKButtonClick();
        return;
    }
    if (element.kind != ElementKind::Link || !form_.LinksEnabled()) {
        return;
    }
    for (std::size_t i = 0; i < kAboutWebLinkElements.size(); ++i) {
        if (ElementOf(kAboutWebLinkElements[i].link) == element) {
            ClickLink(static_cast<int>(i));
        }
    }
}

// Only the client object is served here; other object ids go to default handling. The object is
// made once and kept until ForgetAccessibleObject.
LRESULT AboutWindow::OnGetObject(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return ::DefWindowProcA(Handle(), WM_GETOBJECT, wParam, lParam);
    }
    PrepareAccessibleObjects();
    if (accessible_ == nullptr) {
        accessible_ = new WindowAccessible(*this, std::nullopt);
    }
    return ::LresultFromObject(__uuidof(IAccessible), wParam, accessible_);
}

// Disconnect comes before Release, since a screen reader may still hold a reference after this
// window's own one is dropped.
void AboutWindow::ForgetAccessibleObject() {
    if (accessible_ != nullptr) {
        accessible_->Disconnect();
        accessible_->Release();
        accessible_ = nullptr;
    }
}

}  // namespace lumafort
