// Where the service's messages go when nobody watches a console: the Windows event log, or a
// recording fake in tests.
#pragma once

#include <string_view>

namespace lumafort {

inline constexpr const char* kEventSourceName = "Lumafort Dynamic DNS Service";
// The one message of the program's message table: its text is the first insertion string.
inline constexpr unsigned long kStatusMessageId = 1;

enum class EventKind { Information, Warning };

class EventSink {
  public:
    virtual ~EventSink() = default;
    // `text` is a status message as the log holds it (single-byte, ISO 8859-1).
    virtual void Report(EventKind kind, std::string_view text) = 0;
};

}  // namespace lumafort
