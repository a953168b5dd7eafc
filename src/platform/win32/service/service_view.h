// The console view of the service: with an event sink, status messages and message boxes go
// there instead of to the standard streams (a service has no console); without one it is the
// console view of --once and --foreground.
#pragma once

#include "app/console_view.h"
#include "platform/win32/service/event_sink.h"

namespace lumafort {

class ServiceView : public ConsoleView {
  public:
    // The sink, when given, must outlive the view.
    ServiceView(std::FILE* out, std::FILE* err, ConsoleViewLoop* loop, EventSink* sink);

    void StatusMessageAdded(std::string_view text) override;
    // Still nobody to answer: the safe answer, as on a console. Every box is a warning.
    int ShowMessageBox(const std::string& text, const char* caption, unsigned style) override;

  private:
    EventSink* sink_;
};

}  // namespace lumafort
