/*
 * Tests TAboutForm through a fake view, checking the form's layout after Prepare and then the
 * exact order of view calls its handlers make. About mode keeps a border, a 400 by 331 client area
 * and working links. Splash mode is borderless at 400 by 300 and ignores the link clicks. In
 * Splash mode Prepare enables the splash timer, and the timer's tick closes with result 1 before
 * turning the timer off.
 */
#include "app/about_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumafort {
namespace {

// Records each request as one text line, with the command line kept as given, so a test compares a
// single vector in call order.
class FakeAboutView : public AboutFormView {
  public:
    std::vector<std::string> calls;
    void CloseModal(int result) override { calls.push_back("close " + std::to_string(result)); }
    void SetSplashTimerEnabled(bool enabled) override {
        calls.push_back(enabled ? "timer on" : "timer off");
    }
    void RunCommandLine(const std::string& commandLine) override { calls.push_back(commandLine); }
};

TEST(AboutForm, AboutModeKeepsItsDesignAndLinksOpenTheSites) {
    FakeAboutView view;
    TAboutForm form(view, AboutMode::About);
    form.Prepare();
    EXPECT_TRUE(form.HasBorder());
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 331);
    EXPECT_FALSE(form.CoverupVisible());
    form.URLLabelClick();
    form.Image_DNS_URLButtonClick();
    form.AboutOKButtonClick();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"start www.lumafort.example",
                                                    "start www.nodara.example", "close 1"}));
}

TEST(AboutForm, SplashIsThePictureOnlyWithDeadLinksAndClosesByTimer) {
    FakeAboutView view;
    TAboutForm form(view, AboutMode::Splash);
    form.Prepare();
    EXPECT_FALSE(form.HasBorder());
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 300);
    EXPECT_FALSE(form.LinksEnabled());
    EXPECT_TRUE(form.CoverupVisible());
    form.URLLabelClick();
    form.Image_DNS_URLButtonClick();
    form.Timer_SplashTimer();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"timer on", "close 1", "timer off"}));
}

TEST(AboutForm, EnterClosesTheSplashBeforeItsTimer) {
    FakeAboutView view;
    TAboutForm form(view, AboutMode::Splash);
    form.Prepare();
    form.AboutOKButtonClick();  // the hidden OK button stays the default button
    EXPECT_EQ(view.calls, (std::vector<std::string>{"timer on", "close 1"}));
}

}  // namespace
}  // namespace lumafort
