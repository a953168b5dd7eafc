// Asking the session bus for a StatusNotifierItem host.
#include "platform/linux/desktop/tray_kind.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>

namespace lumafort {

namespace {

constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

}  // namespace

bool StatusNotifierHostRegistered() {
    // Without a session bus, or without the watcher service on it, there is no host.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService))) {
        return false;
    }
    // The watcher uses its service name as its interface name too.
    QDBusInterface watcher(QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
                           QString::fromLatin1(kWatcherService), bus);
    // A failed property read gives an invalid QVariant, whose toBool() is false.
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace lumafort
