// Status messages to the event sink, sorted by the core's failure rule.
#include "platform/win32/service/service_view.h"

#include "ui/status_severity.h"

namespace lumafort {
namespace {

// How the update cycle begins each warning about the registered address.
constexpr std::string_view kAddressWarningBeginning = "Warning: ";

EventKind KindOf(std::string_view text) {
    if (text.starts_with(kAddressWarningBeginning)) {
        return EventKind::AddressWarning;
    }
    return IsFailureStatus(text) ? EventKind::Warning : EventKind::Information;
}

}  // namespace

ServiceView::ServiceView(std::FILE* out, std::FILE* err, ConsoleViewLoop* loop, EventSink* sink)
    : ConsoleView(out, err, loop), sink_(sink) {}

void ServiceView::StatusMessageAdded(std::string_view text) {
    if (sink_ == nullptr) {
        return ConsoleView::StatusMessageAdded(text);
    }
    sink_->Report(KindOf(text), text);
}

int ServiceView::ShowMessageBox(const std::string& text, const char* caption, unsigned style) {
    const int answer = ConsoleView::ShowMessageBox(text, caption, style);
    if (sink_ != nullptr) {
        sink_->Report(EventKind::Warning, std::string(caption) + ": " + text);
    }
    return answer;
}

}  // namespace lumafort
