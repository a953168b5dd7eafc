// The main window's picture parts and status lines.
#include "platform/linux/desktop/window_parts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace lumafort {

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
    setGeometry(place);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    if (hint != nullptr) {
        setToolTip(QString::fromLatin1(hint));
    }
}

void PicturePart::SetPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

void PicturePart::SetTakesPointer(bool takes) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

void PicturePart::paintEvent(QPaintEvent*) {
    if (!pixmap_.isNull()) {
        QPainter(this).drawPixmap(0, 0, pixmap_);
    }
}

PartPointerEvent PicturePart::EventOf(QMouseEvent* event, bool doubleClick) const {
    PartPointerEvent part;
    ToMouseButton(event->button(), part.button);
    part.doubleClick = doubleClick;
    part.local = event->position().toPoint();
    part.global = event->globalPosition().toPoint();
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
    if (handlers_.press && ToMouseButton(event->button(), button)) {
        handlers_.press(EventOf(event, false));
    }
}

void PicturePart::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseButton button;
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
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs,
                     text_);
}

void StatusLinePart::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_ != nullptr) {
        menu_->exec(event->globalPos());
    }
}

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
