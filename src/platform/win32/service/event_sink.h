// Where the service's messages go when nobody watches a console: the Windows event log, or a
// recording fake in tests.
#pragma once

#include <string_view>

namespace lumafort {

inline constexpr const char* kEventSourceName = "Lumafort Dynamic DNS Service";
// The messages of the program's message table: each text is the first insertion string. A warning
// about the registered address has an id of its own, so that a monitor can watch for it alone.
inline constexpr unsigned long kStatusMessageId = 1;
inline constexpr unsigned long kAddressWarningMessageId = 2;

// AddressWarning: the address the server registered may not reach this machine; a warning event.
enum class EventKind { Information, Warning, AddressWarning };

class EventSink {
  public:
    virtual ~EventSink() = default;
    // `text` is a status message as the log holds it (single-byte, ISO 8859-1).
    virtual void Report(EventKind kind, std::string_view text) = 0;
};

}  // namespace lumafort
