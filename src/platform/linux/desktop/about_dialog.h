// The about window and the splash: TAboutForm's model drawn as a modal QDialog.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>

#include "app/about_form.h"

namespace lumafort {

class AboutDialog : public QDialog, private AboutFormView {
  public:
    // `runEvent` runs each of the window's events behind the program's event boundary.
    AboutDialog(QWidget* owner, AboutMode mode,
                std::function<void(const std::function<void()>&)> runEvent);

    TAboutForm& Form() { return form_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // No close box and no Cancel: Escape and the window manager's close leave it open.
    void reject() override {}

  private:
    void CloseModal(int result) override;
    void SetSplashTimerEnabled(bool enabled) override;
    void RunCommandLine(const std::string& commandLine) override;

    void Build();

    TAboutForm form_;
    std::function<void(const std::function<void()>&)> runEvent_;
    QTimer splashTimer_;
    QLabel* coverup_ = nullptr;
};

}  // namespace lumafort
