// The session-end signals of the desktop program.
#include "platform/linux/desktop/termination_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace lumafort {

namespace {

// The pipe lives at file scope because the signal handler can reach only globals. A value of -1
// marks an end that is not open.
int signalPipe[2] = {-1, -1};
constexpr int kWatchedSignals[] = {SIGTERM, SIGHUP};

// Only write() is called, since it is async-signal-safe. The pipe is non-blocking, so a full pipe
// drops the byte instead of stalling the handler; one pending byte is enough to wake the loop.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> onTermination)
    : onTermination_(std::move(onTermination)) {
    // If the pipe cannot be made, no notifier and no handlers are installed, and both signals keep
    // their default action.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        // Draining every byte means a burst of signals yields a single callback, and stale bytes
        // cannot fire the notifier again.
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onTermination_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by one of these signals are restarted rather than failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kWatchedSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

TerminationWatch::~TerminationWatch() {
    // The default actions are restored before the pipe is closed, so the handler can never write
    // to a closed descriptor.
    for (const int signalNumber : kWatchedSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    notifier_.reset();
    for (int& fd : signalPipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

}  // namespace lumafort
