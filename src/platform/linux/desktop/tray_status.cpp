// The tray icon's look, tip and messages.
#include "platform/linux/desktop/tray_status.h"

#include "platform/linux/core_text.h"
#include "platform/linux/desktop/skin.h"

namespace lumafort {

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(CoreTextToUtf8(text));
}

}  // namespace

TrayStatus::TrayStatus(QSystemTrayIcon& tray)
    : tray_(tray),
      icons_{TrayLookIcon(TrayLook::Registered), TrayLookIcon(TrayLook::Updating),
             TrayLookIcon(TrayLook::Failing), TrayLookIcon(TrayLook::Attention)},
      notifier_(
          [this](const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon) {
              tray_.showMessage(title, text, icon);
          }) {}

void TrayStatus::ShowStatus(const StatusDisplay& display) {
    // The same icon again would make some panels redraw (and flicker) for nothing.
    if (look_ != display.look) {
        look_ = display.look;
        tray_.setIcon(IconOf(display.look));
    }
    tray_.setToolTip(ToQString(display.tip));
}

void TrayStatus::ShowNotification(StatusNotice notice, const std::string& title,
                                  const std::string& text) {
    // Notification servers may read the body as markup, links included; it is plain text.
    notifier_(ToQString(title), ToQString(text).toHtmlEscaped(),
              notice == StatusNotice::Failing || notice == StatusNotice::Warning
                  ? QSystemTrayIcon::Warning
                  : QSystemTrayIcon::Information);
}

}  // namespace lumafort
