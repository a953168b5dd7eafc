// What screen readers learn of the main window's drawn parts: each image button, web link and the
// status box answers with the role, name, state and default action of the core's element table,
// and its action runs as a click does.
#pragma once

#include <QAccessibleWidget>

#include "ui/window_accessibility.h"

namespace lumafort {

class MainWindow;

class ElementAccessible : public QAccessibleWidget {
  public:
    ElementAccessible(QWidget* part, MainWindow& window, WindowElementId id);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

  private:
    AccessibleElement Element() const;
    QString ActionName() const;

    MainWindow& window_;
    WindowElementId id_;
};

// Marks a widget of the main window as the element `id`, for the factory below.
void MarkElement(QWidget* part, WindowElementId id);

// Makes QAccessible ask the factory below for every marked widget. Idempotent.
void InstallElementAccessibleFactory();

}  // namespace lumafort
