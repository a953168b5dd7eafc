// The desktop program's start-up platform.
#include "platform/linux/desktop/desktop_startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "platform/linux/desktop/main_window.h"
#include "platform/linux/desktop/message_box.h"
#include "platform/linux/desktop/termination_watch.h"
#include "ui/window_elements.h"

namespace lumafort {

namespace {

// The service's command name as /proc shows it (its test copies' names begin with it too).
constexpr const char* kServiceCommandName = "lumafort-dnsd";

}  // namespace

DesktopStartup::DesktopStartup(DesktopEnvironment& environment, std::vector<std::string> parameters)
    : environment_(environment), parameters_(std::move(parameters)) {}

StartupPlatform::MarkerState DesktopStartup::CreateInstanceMarker(const char* name) {
    std::string problem;
    const std::filesystem::path folder = RuntimeFolder(problem);
    if (!folder.empty()) {
        socketPath_ = InstanceSocketPath(folder, name);
        switch (lock_.Acquire(folder, name)) {
            case InstanceLock::State::Created:
                return MarkerState::Created;
            case InstanceLock::State::AlreadyHeld:
                return MarkerState::AlreadyExists;
            case InstanceLock::State::Failed:
                problem = lock_.Problem();
                break;
        }
    }
    std::fprintf(stderr, "lumafort-dns: cannot take the single-instance lock: %s\n",
                 problem.c_str());
    return MarkerState::Failed;
}

void DesktopStartup::CloseInstanceMarker() {
    lock_.Release();
}

void DesktopStartup::BringWindowForward(const char* title) {
    // A window program answers at its socket. The headless service has none, and the user must
    // hear why this start ends; a window program that could not listen ends this start silently.
    if (!KnockAtRunningInstance(socketPath_) &&
        InstanceLockHolder(lock_.Path()).rfind(kServiceCommandName, 0) == 0) {
        ShowStyledMessageBox(nullptr, kServiceRunningText, title, kMbOk | kMbIconExclamation);
    }
}

void DesktopStartup::CreateWindowsAndRunMessageLoop() {
    MainWindow window(environment_);
    if (!listener_.Listen(socketPath_, [&window] { window.BringForward(); })) {
        std::fprintf(stderr, "lumafort-dns: a second start cannot reach this one at %s\n",
                     socketPath_.c_str());
    }
    // Before the loop runs (creation failed) the quit waits for it.
    window.SetEndHandler([] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    const TerminationWatch termination([&window] { window.EndSession(); });
    window.Create(parameters_);
    QApplication::exec();
}

void DesktopStartup::ShowErrorBox(const std::string& text, const char* caption) {
    ShowStyledMessageBox(nullptr, text, caption, kMbIconStop);
}

}  // namespace lumafort
