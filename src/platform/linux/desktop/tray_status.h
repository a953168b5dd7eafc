// The tray icon as the desktop program's status sink: its look, its tip and its messages follow
// the client's state.
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <optional>

#include "ui/status_sink.h"

namespace lumafort {

class TrayStatus : public StatusSink {
  public:
    using Notifier = std::function<void(const QString& title, const QString& text,
                                        QSystemTrayIcon::MessageIcon icon)>;

    // `tray` must outlive this object.
    explicit TrayStatus(QSystemTrayIcon& tray);

    void ShowStatus(const StatusDisplay& display) override;
    void ShowNotification(StatusNotice notice, const std::string& title,
                          const std::string& text) override;

    // Where notifications go: the tray's showMessage, unless a test counts them.
    void SetNotifier(Notifier notifier) { notifier_ = std::move(notifier); }
    const QIcon& IconOf(TrayLook look) const { return icons_[static_cast<int>(look)]; }

  private:
    QSystemTrayIcon& tray_;
    std::array<QIcon, 4> icons_;
    std::optional<TrayLook> look_;
    Notifier notifier_;
};

}  // namespace lumafort
