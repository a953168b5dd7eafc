// The main window's own widgets over the background: the skinned image buttons, the status box's
// lines and hit area, and the slider. They take the pointer and the keyboard and hand their events
// to the main window, which draws their pictures (at the screen's scale) and their focus mark.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "ui/window_elements.h"

class QMenu;

namespace lumafort {

// The pointer events of a part, in screen coordinates (and the part's own for `local`).
struct PartPointerEvent {
    MouseButton button = MouseButton::Left;
    bool doubleClick = false;
    bool inside = false;  // the pointer is within the part
    QPoint global;
    QPoint local;
};

struct PartHandlers {
    std::function<void(const PartPointerEvent&)> move;
    std::function<void(const PartPointerEvent&)> press;
    std::function<void(const PartPointerEvent&)> release;
    // Space or Enter while the part has the focus.
    std::function<void()> activate;
};

// A widget over the background that shows one picture (or none) and reports its pointer events.
// While it takes no pointer events, presses and moves at its place reach the background beneath.
// The main window draws its picture; Pixmap() is the picture's 100 % look.
class PicturePart : public QWidget {
  public:
    PicturePart(QWidget* parent, QRect place, const char* hint, PartHandlers handlers);

    void SetPixmap(const QPixmap& pixmap);
    void SetTakesPointer(bool takes);
    const QPixmap& Pixmap() const { return pixmap_; }

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    PartPointerEvent EventOf(QMouseEvent* event, bool doubleClick) const;

    QPixmap pixmap_;
    PartHandlers handlers_;
};

// One visible line of the status box: its text drawn on one line at its left edge, exactly as
// MeasureTextWidth measures it, in the skin's text colour; right clicks open the status box's
// menu. The box's hit area is one too, with no text: with the focus, the menu key and Shift+F10
// open the menu at the box.
class StatusLinePart : public PicturePart {
  public:
    StatusLinePart(QWidget* parent, QRect place, const char* hint, PartHandlers handlers,
                   QMenu* menu);
    void SetText(const QString& text);
    const QString& Text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OpenMenuAtTheBox();

    QString text_;
    QMenu* menu_;
};

// A self-sizing label over the background that is not the background: presses on it do nothing
// (they start no drag), while moves over it pass on to the window as moves over the background.
class InertLabel : public QLabel {
  public:
    explicit InertLabel(QWidget* parent) : QLabel(parent) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

bool ToMouseButton(Qt::MouseButton button, MouseButton& out);

}  // namespace lumafort
