// A pictureless hot area over a skin: a tooltip, a pointer shape, and a click (a left press and
// release inside it) that runs a handler.
#pragma once

#include <QWidget>
#include <functional>

namespace lumafort {

class HotArea : public QWidget {
  public:
    HotArea(QWidget* parent, QRect place, const char* hint, std::function<void()> click);

    // A disabled area does nothing and shows the ordinary arrow pointer.
    void SetLinkEnabled(bool enabled);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void()> click_;
    bool linkEnabled_ = true;
    bool pressed_ = false;
};

}  // namespace lumafort
