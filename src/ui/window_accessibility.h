// The main window's elements as the keyboard and a screen reader meet them: each drawn element's
// role, name, state, default action and place in the tab order. Places and hints come from the
// element tables of ui/window_layout.h and the state from the model; both bodies expose this
// table (MSAA on Windows, QAccessible on Linux) and move the focus by it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/main_app_form.h"
#include "ui/window_layout.h"

namespace lumafort {

enum class ElementKind { Field, Button, StatusBox, Link, Label };

// One drawn element: a row of one of the window's element tables.
struct WindowElementId {
    ElementKind kind = ElementKind::Field;
    int index = 0;  // the EditField, ImageButton, WebLink or WindowLabel; 0 for the status box

    constexpr bool operator==(const WindowElementId&) const = default;
};

constexpr WindowElementId ElementOf(EditField field) {
    return {ElementKind::Field, static_cast<int>(field)};
}
constexpr WindowElementId ElementOf(ImageButton button) {
    return {ElementKind::Button, static_cast<int>(button)};
}
constexpr WindowElementId ElementOf(WebLink link) {
    return {ElementKind::Link, static_cast<int>(link)};
}
constexpr WindowElementId ElementOf(WindowLabel label) {
    return {ElementKind::Label, static_cast<int>(label)};
}
inline constexpr WindowElementId kStatusBoxElement = {ElementKind::StatusBox, 0};

// The words the skin writes beside the fields and the check box, which name them.
inline constexpr std::array<const char*, 3> kFieldCaptions = {"Hostname", "Password", "Update"};
inline constexpr const char* kAltPortCaption = "Alternate port";
inline constexpr const char* kStatusBoxName = "Status messages";

// The order Tab moves the focus in: the fields from the top, the controls beside them, the push
// buttons, the status box with its arrows, then the header's hide button and two web links.
inline constexpr std::array<WindowElementId, 16> kTabOrder = {{
    ElementOf(EditField::Username),
    ElementOf(EditField::Password),
    ElementOf(EditField::UpdateInterval),
    ElementOf(ImageButton::IntervalUp),
    ElementOf(ImageButton::IntervalDown),
    ElementOf(ImageButton::AltPort),
    ElementOf(ImageButton::Refresh),
    ElementOf(ImageButton::Accept),
    ElementOf(ImageButton::About),
    ElementOf(ImageButton::Exit),
    kStatusBoxElement,
    ElementOf(ImageButton::ScrollUp),
    ElementOf(ImageButton::ScrollDown),
    ElementOf(ImageButton::Hide),
    ElementOf(WebLink::Service),
    ElementOf(WebLink::Maker),
}};

enum class AccessibleRole { Edit, PushButton, CheckBox, StatusBox, Link, Label };
enum class DefaultAction { None, Press, Check, Uncheck, Jump };

struct AccessibleElement {
    WindowElementId id;
    AccessibleRole role = AccessibleRole::Label;
    const char* elementName = "";  // the element's name in the window tables
    ElementRect rect;              // in layout units
    std::string name;
    std::string value;        // an edit's text (the password masked); the status box's lines
    std::string description;  // the element's hint, where the hint is not its name
    DefaultAction action = DefaultAction::None;
    bool unavailable = false;
    bool checked = false;
    bool readOnly = false;
    bool protectedText = false;
    bool focusable = false;  // takes the focus now: in the tab order and available
};

// The width in layout units of a text in the window's font; labels size themselves to theirs.
using TextWidth = std::function<int(std::string_view)>;

// Every drawn element as it is now: the tab order first, then the two labels.
std::vector<AccessibleElement> AccessibleElements(const TMainAppForm& form,
                                                  const TextWidth& textWidth);
AccessibleElement AccessibleElementOf(const TMainAppForm& form, WindowElementId id,
                                      const TextWidth& textWidth);

// The default action's verb, as screen readers announce it ("Press", "Check", ...); empty for
// none.
const char* DefaultActionName(DefaultAction action);

// The element that takes the focus after `from` (before it when `forward` is false), skipping
// what is unavailable now; it wraps around. An element outside the tab order starts at its ends.
WindowElementId NextTabStop(const TMainAppForm& form, WindowElementId from, bool forward);

// The element under a point in layout units, the topmost where parts overlap; none over the
// bare background.
std::optional<WindowElementId> ElementAt(const TMainAppForm& form, int x, int y,
                                         const TextWidth& textWidth);

// Runs an element's default action as a click on it does, looks included: what Space and Enter
// do to the focused element, and what a screen reader's "do default action" does. False when
// the element has no action or is unavailable now.
bool DoDefaultAction(TMainAppForm& form, WindowElementId id);

}  // namespace lumafort
