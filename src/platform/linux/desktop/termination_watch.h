// SIGTERM and SIGHUP, which a desktop session sends its programs as it ends, turned into an event
// of the message loop (through a pipe the signal handler writes to), so that the session's end
// runs the window's own query and Exit.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace lumafort {

// One per process; the handlers stay installed until it goes.
class TerminationWatch {
  public:
    explicit TerminationWatch(std::function<void()> onTermination);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    std::function<void()> onTermination_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumafort
