// The main window's elements for the keyboard and screen readers, read from the element tables
// and the model.
#include "ui/window_accessibility.h"

#include <algorithm>

namespace lumafort {

namespace {

// Strips only spaces, not tabs, from both ends: "  12:05 " gives "12:05". Text of blanks alone
// gives an empty string, such as a label the model has not written yet, so the element gets no
// name rather than a name of blanks.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The visible lines of the status box, without the empty ones below the last. A line that
// continues a wrapped message (it starts with the blank the wrap broke at) joins the line before,
// so a screen reader reads each message whole, one per line.
std::string StatusBoxText(const StatusLog& log) {
    // shown ends as the number of the last line with text, so only the empty lines after it drop.
    // Lines "a", "", "b", "" give shown = 3 and the text "a\n\nb".
    int shown = 0;
    for (int index = 1; index <= kVisibleStatusLines; ++index) {
        if (!log.StatusLine(index).empty()) {
            shown = index;
        }
    }
    std::string text;
    for (int index = 1; index <= shown; ++index) {
        const std::string& line = log.StatusLine(index);
        // A line starting with a blank gets no break before it and keeps that blank, so "Update
        // failed:" and " no reply" read as "Update failed: no reply". The first line never gets a
        // break, and an empty line always starts a new one.
        if (index > 1 && (line.empty() || line.front() != ' ')) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// kEditFieldElements and kFieldCaptions are both indexed by the enum value, so their rows must
// stay in EditField order. The password's value keeps its length but every character becomes
// kPasswordMaskChar. Every field is focusable whatever its state.
AccessibleElement FieldElement(const TMainAppForm& form, EditField field) {
    const EditFieldElement& table = kEditFieldElements[static_cast<int>(field)];
    AccessibleElement element;
    element.role = AccessibleRole::Edit;
    element.elementName = table.name;
    element.rect = table.rect;
    element.name = kFieldCaptions[static_cast<int>(field)];
    element.description = table.hint;
    element.value = form.FieldText(field);
    element.protectedText = field == EditField::Password;
    if (element.protectedText) {
        element.value.assign(element.value.size(), kPasswordMaskChar);
    }
    element.readOnly = field == EditField::UpdateInterval;
    element.focusable = true;
    return element;
}

// focusable follows ButtonEnabled, so a disabled button drops out of the tab order. AltPort has a
// nullptr hint, so it is named by kAltPortCaption as a check box whose action offers the opposite
// of its current check. Every other button is named by its hint.
AccessibleElement ButtonElement(const TMainAppForm& form, ImageButton button) {
    const ImageButtonElement& table = ImageButtonElementOf(button);
    AccessibleElement element;
    element.elementName = table.name;
    element.rect = table.rect;
    element.unavailable = !form.ButtonEnabled(button);
    element.focusable = !element.unavailable;
    if (button == ImageButton::AltPort) {
        element.role = AccessibleRole::CheckBox;
        element.name = kAltPortCaption;
        element.checked = form.EditedUseAltPort();
        element.action = element.checked ? DefaultAction::Uncheck : DefaultAction::Check;
    } else {
        element.role = AccessibleRole::PushButton;
        element.name = table.hint;
        element.action = DefaultAction::Press;
    }
    return element;
}

// The value is rebuilt from the log on each call, so it always matches what the visible lines show
// now.
AccessibleElement StatusBoxElement(const TMainAppForm& form) {
    AccessibleElement element;
    element.role = AccessibleRole::StatusBox;
    element.elementName = "Image_StatusArea";
    element.rect = kStatusAreaRect;
    element.name = kStatusBoxName;
    element.description = kStatusAreaHint;
    element.value = StatusBoxText(form.Log());
    element.readOnly = true;
    element.focusable = true;
    return element;
}

AccessibleElement LinkElement(WebLink link) {
    const WebLinkElement& table = kMainWebLinkElements[static_cast<int>(link)];
    AccessibleElement element;
    element.role = AccessibleRole::Link;
    element.elementName = table.name;
    element.rect = table.rect;
    element.name = table.address;
    element.action = DefaultAction::Jump;
    element.focusable = true;
    return element;
}

// The width is measured on the untrimmed text, blanks included, while the name is trimmed. Labels
// stay unfocusable and actionless by the defaults, and none of them is in kTabOrder.
AccessibleElement LabelElementOf(const TMainAppForm& form, WindowLabel label,
                                 const TextWidth& textWidth) {
    const LabelElement& table = kLabelElements[static_cast<int>(label)];
    const std::string& text = form.LabelText(label);
    AccessibleElement element;
    element.role = AccessibleRole::Label;
    element.elementName = table.name;
    element.rect = {table.left, table.top, textWidth(text), kLabelHeightPx};
    element.name = Trimmed(text);
    element.description = table.hint;
    element.readOnly = true;
    return element;
}

// The element's place in kTabOrder, found by a linear search, or -1 for one not in it, such as a
// label.
int TabIndexOf(WindowElementId id) {
    const auto found = std::find(kTabOrder.begin(), kTabOrder.end(), id);
    return found == kTabOrder.end() ? -1 : static_cast<int>(found - kTabOrder.begin());
}

// Only buttons can be unavailable; fields, the status box and links always count as taking the
// focus here.
bool TakesFocus(const TMainAppForm& form, WindowElementId id) {
    return id.kind != ElementKind::Button || form.ButtonEnabled(static_cast<ImageButton>(id.index));
}

}  // namespace

// The id is set after the switch, so every result carries the id asked for.
AccessibleElement AccessibleElementOf(const TMainAppForm& form, WindowElementId id,
                                      const TextWidth& textWidth) {
    AccessibleElement element;
    switch (id.kind) {
        case ElementKind::Field:
            element = FieldElement(form, static_cast<EditField>(id.index));
            break;
        case ElementKind::Button:
            element = ButtonElement(form, static_cast<ImageButton>(id.index));
            break;
        case ElementKind::StatusBox:
            element = StatusBoxElement(form);
            break;
        case ElementKind::Link:
            element = LinkElement(static_cast<WebLink>(id.index));
            break;
        case ElementKind::Label:
            element = LabelElementOf(form, static_cast<WindowLabel>(id.index), textWidth);
            break;
    }
    element.id = id;
    return element;
}

// The tab order comes first and the labels last, and ElementAt takes the first rect holding a
// point, so where rects overlap the earlier entry here wins.
std::vector<AccessibleElement> AccessibleElements(const TMainAppForm& form,
                                                  const TextWidth& textWidth) {
    std::vector<AccessibleElement> elements;
    for (const WindowElementId id : kTabOrder) {
        elements.push_back(AccessibleElementOf(form, id, textWidth));
    }
    for (const LabelElement& label : kLabelElements) {
        elements.push_back(AccessibleElementOf(form, ElementOf(label.label), textWidth));
    }
    return elements;
}

const char* DefaultActionName(DefaultAction action) {
    switch (action) {
        case DefaultAction::None:
            return "";
        case DefaultAction::Press:
            return "Press";
        case DefaultAction::Check:
            return "Check";
        case DefaultAction::Uncheck:
            return "Uncheck";
        case DefaultAction::Jump:
            return "Jump";
    }
    return "";
}

// An element outside the tab order starts at an end: forward from count - 1, the first step wraps
// to 0. The double modulo keeps backward steps non-negative: count 16, index 0, one step back
// gives (-1 % 16 + 16) % 16 = 15. The last of the count steps lands on from itself, and from comes
// back unchanged when nothing takes the focus.
WindowElementId NextTabStop(const TMainAppForm& form, WindowElementId from, bool forward) {
    const int count = static_cast<int>(kTabOrder.size());
    int index = TabIndexOf(from);
    if (index < 0) {
        index = forward ? count - 1 : 0;
    }
    for (int step = 1; step <= count; ++step) {
        const int next = ((forward ? index + step : index - step) % count + count) % count;
        if (TakesFocus(form, kTabOrder[next])) {
            return kTabOrder[next];
        }
    }
    return from;
}

// Rebuilds the whole element list for each query. Rects are half-open, so a point on an element's
// right or bottom edge lies outside it.
std::optional<WindowElementId> ElementAt(const TMainAppForm& form, int x, int y,
                                         const TextWidth& textWidth) {
    for (const AccessibleElement& element : AccessibleElements(form, textWidth)) {
        if (element.rect.Contains(x, y)) {
            return element.id;
        }
    }
    return std::nullopt;
}

// Links act without any availability check and always return true; any link other than Maker runs
// the Nodara action. Fields, the status box and labels give false.
bool DoDefaultAction(TMainAppForm& form, WindowElementId id) {
    if (id.kind == ElementKind::Link) {
        if (static_cast<WebLink>(id.index) == WebLink::Maker) {
            form.Action_GotoLumafort();
        } else {
            form.Action_GotoNodara();
        }
        return true;
    }
    if (id.kind != ElementKind::Button) {
        return false;
    }
    const auto button = static_cast<ImageButton>(id.index);
    // A disabled button gets no mouse events at all, so it shows no pressed look either.
    if (!form.ButtonEnabled(button)) {
        return false;
    }
    // A press and a release inside the button: its pressed look shows while its command runs (a
    // modal about window included), and it rests afterwards.
    form.ButtonMouseDown(button, MouseButton::Left, false, {});
    form.ButtonMouseUp(button, MouseButton::Left, true, {});
    return true;
}

}  // namespace lumafort
