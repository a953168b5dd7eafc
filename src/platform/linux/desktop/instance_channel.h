// The local socket by which a second start of lumafort-dns reaches the running one: named after
// the single-instance marker and the user id, in the user's runtime folder, so each user's
// programs talk only among themselves.
#pragma once

#include <QLocalServer>
#include <filesystem>
#include <functional>
#include <string>

namespace lumafort {

std::string InstanceSocketPath(const std::filesystem::path& runtimeFolder, const char* markerName);

// Listens on the path (the holder of the single-instance lock only) and calls `comeForward` for
// every program that knocks.
class InstanceListener {
  public:
    bool Listen(const std::string& path, std::function<void()> comeForward);

  private:
    QLocalServer server_;
};

// Knocks at the running program's socket, trying for a short while (it may be starting);
// false when nothing answers there, which means the lock is held by another program.
bool KnockAtRunningInstance(const std::string& path);

}  // namespace lumafort
