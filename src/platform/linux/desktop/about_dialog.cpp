// The about window and the splash, built from the about window's element table.
#include "platform/linux/desktop/about_dialog.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "build_config.h"
#include "platform/linux/desktop/hot_area.h"
#include "platform/linux/desktop/skin.h"
#include "ui/web_links.h"
#include "ui/window_layout.h"

namespace lumafort {

namespace {

// ElementRect and QRect both take left, top, width and height, in that order.
QRect ToQRect(const ElementRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

}  // namespace

// form_ gets this dialog as its view. Prepare runs before Build because Build reads the border,
// the link state and the cover-up visibility that Prepare leaves in the form.
AboutDialog::AboutDialog(QWidget* owner, AboutMode mode,
                         std::function<void(const std::function<void()>&)> runEvent)
    : QDialog(owner), form_(*this, mode), runEvent_(std::move(runEvent)) {
    splashTimer_.setInterval(kSplashTimerPeriodMs);
    // Each tick of the splash timer runs the form's handler through runEvent_. The timer starts
    // and stops only when the form calls SetSplashTimerEnabled.
    connect(&splashTimer_, &QTimer::timeout, this,
            [this] { runEvent_([this] { form_.Timer_SplashTimer(); }); });
    form_.Prepare();
    Build();
}

void AboutDialog::Build() {
    setWindowTitle(QString::fromLatin1(kAboutTitle));
    // The version the picture shows, for screen readers.
    setAccessibleDescription(QString("Version ") + kProgramVersion);
    setFont(WindowFont());
    setModal(true);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint;
    flags |=
        form_.HasBorder() ? Qt::CustomizeWindowHint | Qt::WindowTitleHint : Qt::FramelessWindowHint;
    setWindowFlags(flags);
    // The size must be fixed before centering, because rect() below depends on it.
    setFixedSize(form_.ClientWidth(), form_.ClientHeight());
    // Centers the window in the primary screen's available area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.center() - rect().center());

    auto* ok = new QPushButton(QString::fromLatin1(kAboutOkCaption), this);
    ok->setGeometry(ToQRect(kAboutOkButtonRect));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this,
            [this] { runEvent_([this] { form_.AboutOKButtonClick(); }); });

    for (const WebLinkElement& link : kAboutWebLinkElements) {
        // link is captured by value, so the handler does not depend on the table entry. The Maker
        // link goes to URLLabelClick, and every other link goes to Image_DNS_URLButtonClick.
        auto* area = new HotArea(this, ToQRect(link.rect), nullptr, [this, link] {
            runEvent_([this, link] {
                if (link.link == WebLink::Maker) {
                    form_.URLLabelClick();
                } else {
                    form_.Image_DNS_URLButtonClick();
                }
            });
        });
        area->setObjectName(QString::fromLatin1(link.name));
        // Screen readers read the address the picture shows.
        area->setAccessibleName(QString::fromLatin1(link.address));
        // A disabled area shows the arrow pointer and ignores clicks.
        area->SetLinkEnabled(form_.LinksEnabled());
    }
    // The window draws the cover-up's picture, at the screen's scale, where this stands.
    coverup_ = new QLabel(this);
    coverup_->setObjectName("Image_Coverup");
    coverup_->setGeometry(ToQRect(kAboutCoverupRect));
    coverup_->setVisible(form_.CoverupVisible());
    ok->setFocus();
}

// Fills the background, draws the about picture at the origin at the device pixel ratio, and then
// draws the cover-up picture over its rectangle while the label is shown.
void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const qreal ratio = devicePixelRatioF();
    const QSize pictureSize(kAboutPictureWidthPx, kAboutPictureHeightPx);
    DrawAtElement(painter, SetPixmap(kAboutPictureName, ratio, pictureSize),
                  {0, 0, kAboutPictureWidthPx, kAboutPictureHeightPx}, ratio);
    if (!coverup_->isHidden()) {
        DrawAtElement(painter, SetPixmap(kCoverupPictureName, ratio, coverup_->size()),
                      kAboutCoverupRect, ratio);
    }
}

// reject() does nothing, so the dialog ends when the form calls this with its result.
void AboutDialog::CloseModal(int result) {
    done(result);
}

void AboutDialog::SetSplashTimerEnabled(bool enabled) {
    if (enabled) {
        splashTimer_.start();
    } else {
        splashTimer_.stop();
    }
}

// WebLinkUrl turns the form's command line into an address. When the result is empty, nothing is
// opened.
void AboutDialog::RunCommandLine(const std::string& commandLine) {
    const std::string url = WebLinkUrl(commandLine);
    if (!url.empty()) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    }
}

}  // namespace lumafort
