// The main window's picture parts and status lines.
#include "platform/linux/desktop/window_parts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/linux/desktop/skin.h"
#include "ui/skin_colours.h"

namespace lumafort {

// Back, forward and any other button return false and leave `out` as it was.
bool ToMouseButton(Qt::MouseButton button, MouseButton& out) {
    switch (button) {
        case Qt::LeftButton:
            out = MouseButton::Left;
            return true;
        case Qt::RightButton:
            out = MouseButton::Right;
            return true;
        case Qt::MiddleButton:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

PicturePart::PicturePart(QWidget* parent, QRect place, const char* hint, PartHandlers handlers)
    : QWidget(parent), handlers_(std::move(handlers)) {
    // The place is in the parent's coordinates. Mouse tracking makes moves arrive even with no
    // button held, so the move handler sees hovering.
    setGeometry(place);
    setMouseTracking(true);
    // The keyboard reaches it by Tab; a click does not take the focus from a field.
    setFocusPolicy(handlers_.activate ? Qt::TabFocus : Qt::NoFocus);
    if (hint != nullptr) {
        setToolTip(QString::fromLatin1(hint));
    }
}

void PicturePart::SetPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
}

void PicturePart::SetTakesPointer(bool takes) {
    // A transparent widget lets Qt deliver pointer events to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

PartPointerEvent PicturePart::EventOf(QMouseEvent* event, bool doubleClick) const {
    PartPointerEvent part;
    // For a move, button() is NoButton, so the conversion fails and `button` keeps its default
    // Left. It is meaningful only for press and release.
    ToMouseButton(event->button(), part.button);
    part.doubleClick = doubleClick;
    part.local = event->position().toPoint();
    part.global = event->globalPosition().toPoint();
    // While a button is held, Qt keeps sending moves and the release to this widget even outside
    // it. For example, a release at local (-3, 5) reports inside as false.
    part.inside = rect().contains(part.local);
    return part;
}

void PicturePart::mouseMoveEvent(QMouseEvent* event) {
    if (handlers_.move) {
        handlers_.move(EventOf(event, false));
    }
}

void PicturePart::mousePressEvent(QMouseEvent* event) {
    MouseButton button;
    // Presses of buttons other than left, right and middle are dropped silently.
    if (handlers_.press && ToMouseButton(event->button(), button)) {
        handlers_.press(EventOf(event, false));
    }
}

void PicturePart::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseButton button;
    // Qt sends a second quick click as a double-click event instead of a press. It is passed on as
    // a press flagged as double, so the handler still sees every press.
    if (handlers_.press && ToMouseButton(event->button(), button)) {
        handlers_.press(EventOf(event, true));
    }
}

void PicturePart::mouseReleaseEvent(QMouseEvent* event) {
    MouseButton button;
    if (handlers_.release && ToMouseButton(event->button(), button)) {
        handlers_.release(EventOf(event, false));
    }
}

void PicturePart::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is ignored, so holding Space or Enter activates only once.
    if (handlers_.activate && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        handlers_.activate();
        return;
    }
    // Other keys go to QWidget, so they can propagate to the parent.
    QWidget::keyPressEvent(event);
}

StatusLinePart::StatusLinePart(QWidget* parent, QRect place, const char* hint,
                               PartHandlers handlers, QMenu* menu)
    : PicturePart(parent, place, hint, std::move(handlers)), menu_(menu) {}

void StatusLinePart::SetText(const QString& text) {
    text_ = text;
    update();
}

void StatusLinePart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(SkinColour(kSkinTextRgb));
    // The text is clipped to the part. Tabs are expanded and line breaks are not followed, so it
    // always stays on one line.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs,
                     text_);
}

void StatusLinePart::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_ == nullptr) {
        return;
    }
    // The menu key opens the menu at the box rather than at the pointer, which may be anywhere.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OpenMenuAtTheBox();
    } else {
        menu_->exec(event->globalPos());
    }
}

void StatusLinePart::keyPressEvent(QKeyEvent* event) {
    // The menu key comes as a context menu event; Shift+F10 is Windows' other key for it.
    if (menu_ != nullptr && event->key() == Qt::Key_F10 &&
        event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        OpenMenuAtTheBox();
        return;
    }
    PicturePart::keyPressEvent(event);
}

void StatusLinePart::OpenMenuAtTheBox() {
    // The menu opens at the part's top-left corner in screen coordinates.
    menu_->exec(mapToGlobal(QPoint(0, 0)));
}

// Accepting stops the press from propagating to the parent, so the background never starts a drag
// from it.
void InertLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void InertLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void InertLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace lumafort
