#include "app/about_form.h"

#include "ui/web_links.h"
#include "ui/window_elements.h"

namespace lumafort {

TAboutForm::TAboutForm(AboutFormView& view, AboutMode mode) : view_(view), mode_(mode) {}

void TAboutForm::Prepare() {
    if (mode_ != AboutMode::Splash) {
        return;
    }
    hasBorder_ = false;
    clientHeight_ = kAboutPictureHeightPx;
    clientWidth_ = kAboutPictureWidthPx;
    view_.SetSplashTimerEnabled(true);
    linksEnabled_ = false;
    coverupVisible_ = true;
}

void TAboutForm::URLLabelClick() {
    if (linksEnabled_) {
        view_.RunCommandLine(WebLinkCommandLine(kMakerWebAddress));
    }
}

void TAboutForm::Image_DNS_URLButtonClick() {
    if (linksEnabled_) {
        view_.RunCommandLine(WebLinkCommandLine(kServiceWebAddress));
    }
}

void TAboutForm::AboutOKButtonClick() {
    view_.CloseModal(kIdOk);
}

void TAboutForm::Timer_SplashTimer() {
    view_.CloseModal(kIdOk);
    view_.SetSplashTimerEnabled(false);
}

}  // namespace lumafort
