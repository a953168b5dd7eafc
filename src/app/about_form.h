// The about window and, in its splash mode, the picture shown once at start-up. The model holds
// what the window looks like and answers its events; a view draws it and runs it modally.
#pragma once

#include <string>

#include "ui/window_elements.h"

namespace lumafort {

inline constexpr const char* kAboutTitle = "About Lumafort";
inline constexpr int kAboutClientWidthPx = 400;
inline constexpr int kAboutClientHeightPx = 331;
inline constexpr int kAboutPictureWidthPx = 400;
inline constexpr int kAboutPictureHeightPx = 300;
inline constexpr int kSplashTimerPeriodMs = 2500;

// What the about window's model asks of the window that shows it.
class AboutFormView {
  public:
    virtual ~AboutFormView() = default;
    // Ends the modal showing with the given result (1 for OK).
    virtual void CloseModal(int result) = 0;
    virtual void SetSplashTimerEnabled(bool enabled) = 0;
    // Runs a command line with the window hidden, the result ignored ("start <address>").
    virtual void RunCommandLine(const std::string& commandLine) = 0;
};

class TAboutForm {
  public:
    TAboutForm(AboutFormView& view, AboutMode mode);

    // Applies the mode before the window is shown: the splash has no border, only the picture's
    // size, its links disabled, the cover-up shown and its timer running.
    void Prepare();

    void URLLabelClick();
    void Image_DNS_URLButtonClick();
    void AboutOKButtonClick();
    void Timer_SplashTimer();

    bool HasBorder() const { return hasBorder_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    bool LinksEnabled() const { return linksEnabled_; }
    bool CoverupVisible() const { return coverupVisible_; }

  private:
    AboutFormView& view_;
    AboutMode mode_;
    bool hasBorder_ = true;
    int clientWidth_ = kAboutClientWidthPx;
    int clientHeight_ = kAboutClientHeightPx;
    bool linksEnabled_ = true;
    bool coverupVisible_ = false;
};

}  // namespace lumafort
