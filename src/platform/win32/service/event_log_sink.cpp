// Reports to the event log with ReportEventW: one insertion string, the status message.
#include "platform/win32/service/event_log_sink.h"

#include <string>

#include "ui/plain_status_text.h"

namespace lumafort {

// If the source cannot be registered, `source_` stays null and every Report returns without
// writing.
EventLogSink::EventLogSink() : source_(::RegisterEventSourceA(nullptr, kEventSourceName)) {}

EventLogSink::~EventLogSink() {
    if (source_ != nullptr) {
        ::DeregisterEventSource(source_);
    }
}

void EventLogSink::Report(EventKind kind, std::string_view text) {
    if (source_ == nullptr) {
        return;
    }
    // The text is stripped of insert sequences and then widened byte by byte. It goes in as the
    // single insertion string of the message table's entry.
    const std::wstring wide = WideFromLatin1(PlainStatusText(text, InsertSequences::Strip));
    const wchar_t* strings[] = {wide.c_str()};
    const WORD type =
        kind == EventKind::Information ? EVENTLOG_INFORMATION_TYPE : EVENTLOG_WARNING_TYPE;
    // Warning and AddressWarning both log as warning events. Only AddressWarning uses the message
    // id of its own.
    const DWORD id =
        kind == EventKind::AddressWarning ? kAddressWarningMessageId : kStatusMessageId;
    ::ReportEventW(source_, type, 0, id, nullptr, 1, 0, strings, nullptr);
}

// The conversion is exact because ISO 8859-1's 256 code points are Unicode's first 256. The cast
// through unsigned char keeps bytes from 0x80 upward from sign-extending. Example: byte 0xE9
// becomes U+00E9.
std::wstring WideFromLatin1(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

}  // namespace lumafort
