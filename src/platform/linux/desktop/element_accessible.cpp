// The main window's drawn parts for QAccessible, from the core's element table.
#include "platform/linux/desktop/element_accessible.h"

#include <QVariant>

#include "platform/linux/core_text.h"
#include "platform/linux/desktop/main_window.h"

namespace lumafort {

namespace {

// These dynamic properties, set by MarkElement, are how Factory recognises a window element and
// rebuilds its id.
constexpr const char* kKindProperty = "lumafortElementKind";
constexpr const char* kIndexProperty = "lumafortElementIndex";

QString ToQString(const std::string& text) {
    return QString::fromStdString(CoreTextToUtf8(text));
}

// Returns nullptr for widgets that carry no mark or do not sit in a MainWindow, so Qt falls back
// to its own interface for them. The class name is not used.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* part = qobject_cast<QWidget*>(object);
    if (part == nullptr || !part->property(kKindProperty).isValid()) {
        return nullptr;
    }
    auto* window = dynamic_cast<MainWindow*>(part->window());
    if (window == nullptr) {
        return nullptr;
    }
    const WindowElementId id{static_cast<ElementKind>(part->property(kKindProperty).toInt()),
                             part->property(kIndexProperty).toInt()};
    return new ElementAccessible(part, *window, id);
}

}  // namespace

void MarkElement(QWidget* part, WindowElementId id) {
    part->setProperty(kKindProperty, static_cast<int>(id.kind));
    part->setProperty(kIndexProperty, id.index);
}

void InstallElementAccessibleFactory() {
    // The static local is initialised once, so the factory is installed once however often this is
    // called.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

ElementAccessible::ElementAccessible(QWidget* part, MainWindow& window, WindowElementId id)
    : QAccessibleWidget(part), window_(window), id_(id) {}

// Asks the window on every call, so role, text and state always follow the window's current state.
AccessibleElement ElementAccessible::Element() const {
    return window_.Describe(id_);
}

// The status box and labels both map to static text. Client is the fallback for a value outside
// the enumeration.
QAccessible::Role ElementAccessible::role() const {
    switch (Element().role) {
        case AccessibleRole::Edit:
            return QAccessible::EditableText;
        case AccessibleRole::PushButton:
            return QAccessible::Button;
        case AccessibleRole::CheckBox:
            return QAccessible::CheckBox;
        case AccessibleRole::StatusBox:
            return QAccessible::StaticText;
        case AccessibleRole::Link:
            return QAccessible::Link;
        case AccessibleRole::Label:
            return QAccessible::StaticText;
    }
    return QAccessible::Client;
}

// Name, description and value come from the element, converted from core text to UTF-8. Any other
// kind is answered by the widget's default.
QString ElementAccessible::text(QAccessible::Text kind) const {
    const AccessibleElement element = Element();
    switch (kind) {
        case QAccessible::Name:
            return ToQString(element.name);
        case QAccessible::Description:
            return ToQString(element.description);
        case QAccessible::Value:
            return ToQString(element.value);
        default:
            return QAccessibleWidget::text(kind);
    }
}

QAccessible::State ElementAccessible::state() const {
    // Starts from the widget's own state and overrides the flags the element table decides.
    // Checkable and checked are set only for check boxes.
    QAccessible::State state = QAccessibleWidget::state();
    const AccessibleElement element = Element();
    state.disabled = element.unavailable;
    state.focusable = element.focusable;
    state.readOnly = element.readOnly;
    if (element.role == AccessibleRole::CheckBox) {
        state.checkable = true;
        state.checked = element.checked;
    }
    if (element.role == AccessibleRole::Link) {
        state.linked = true;
    }
    return state;
}

// Check and Uncheck both map to toggle, and Press and Jump both map to press. An element with no
// action gets an empty name.
QString ElementAccessible::ActionName() const {
    switch (Element().action) {
        case DefaultAction::None:
            return {};
        case DefaultAction::Check:
        case DefaultAction::Uncheck:
            return QAccessibleActionInterface::toggleAction();
        case DefaultAction::Press:
        case DefaultAction::Jump:
            return QAccessibleActionInterface::pressAction();
    }
    return {};
}

QStringList ElementAccessible::actionNames() const {
    QStringList names;
    const AccessibleElement element = Element();
    // An unavailable element lists no default action. For example, an unavailable but focusable
    // button lists only setFocus.
    if (!ActionName().isEmpty() && !element.unavailable) {
        names << ActionName();
    }
    if (element.focusable) {
        names << QAccessibleActionInterface::setFocusAction();
    }
    return names;
}

void ElementAccessible::doAction(const QString& action) {
    if (action == QAccessibleActionInterface::setFocusAction()) {
        widget()->setFocus(Qt::OtherFocusReason);
    } else if (!action.isEmpty() && action == ActionName()) {
        window_.DoElementAction(id_);
    }
}

QStringList ElementAccessible::keyBindingsForAction(const QString& action) const {
    // Space is reported only for the element's current default action.
    if (!action.isEmpty() && action == ActionName()) {
        return {QStringLiteral("Space")};
    }
    return {};
}

}  // namespace lumafort
