// The Windows event log under the source "Lumafort Dynamic DNS Service"; the installer registers
// the source with this program as its message file.
#pragma once

#include <windows.h>

#include "platform/win32/service/event_sink.h"

namespace lumafort {

class EventLogSink : public EventSink {
  public:
    EventLogSink();
    ~EventLogSink() override;
    EventLogSink(const EventLogSink&) = delete;
    EventLogSink& operator=(const EventLogSink&) = delete;

    // A report that cannot be written is lost: there is nowhere else to tell of it.
    void Report(EventKind kind, std::string_view text) override;

  private:
    HANDLE source_;
};

// `text`, single-byte ISO 8859-1, as UTF-16, every byte the code point of its number.
std::wstring WideFromLatin1(std::string_view text);

}  // namespace lumafort
