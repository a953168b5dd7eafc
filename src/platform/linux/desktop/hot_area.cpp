// Pictureless hot areas: the web links of the main window and the about window.
#include "platform/linux/desktop/hot_area.h"

#include <QMouseEvent>

namespace lumafort {

HotArea::HotArea(QWidget* parent, QRect place, const char* hint, std::function<void()> click)
    : QWidget(parent), click_(std::move(click)) {
    setGeometry(place);
    setToolTip(QString::fromLatin1(hint));
    // The hand pointer matches linkEnabled_ starting as true.
    setCursor(Qt::PointingHandCursor);
}

void HotArea::SetLinkEnabled(bool enabled) {
    linkEnabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HotArea::mousePressEvent(QMouseEvent* event) {
    // Remembers whether the press that began this gesture was a left press.
    pressed_ = event->button() == Qt::LeftButton;
}

void HotArea::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press followed by a left release inside the area, so pressing and
    // dragging out cancels it. pressed_ is reset on every release, and the handler runs only while
    // the link is enabled.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && linkEnabled_) {
        click_();
    }
}

}  // namespace lumafort
