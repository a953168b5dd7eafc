// The running program's listener and a second start's knock.
#include "platform/linux/desktop/instance_channel.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

namespace lumafort {

namespace {

// A program that has just taken the lock starts listening a moment later.
constexpr int kKnockBoundMs = 2000;
constexpr int kKnockRetryMs = 50;
constexpr int kConnectWaitMs = 500;
constexpr const char kKnock[] = "forward\n";

}  // namespace

std::string InstanceSocketPath(const std::filesystem::path& runtimeFolder, const char* markerName) {
    return (runtimeFolder / (std::string(markerName) + "-" + std::to_string(getuid()))).string();
}

bool InstanceListener::Listen(const std::string& path, std::function<void()> comeForward) {
    const QString name = QString::fromStdString(path);
    // Only the lock's holder gets here, so a socket file left there is a dead program's.
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_,
                     [this, comeForward = std::move(comeForward)] {
                         while (QLocalSocket* socket = server_.nextPendingConnection()) {
                             QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                              &QObject::deleteLater);
                             socket->disconnectFromServer();
                             comeForward();
                         }
                     });
    return server_.listen(name);
}

bool KnockAtRunningInstance(const std::string& path) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path));
        if (socket.waitForConnected(kConnectWaitMs)) {
            socket.write(kKnock);
            socket.waitForBytesWritten(kConnectWaitMs);
            socket.disconnectFromServer();
            return true;
        }
        if (elapsed.elapsed() >= kKnockBoundMs) {
            return false;
        }
        QThread::msleep(kKnockRetryMs);
    }
}

}  // namespace lumafort
