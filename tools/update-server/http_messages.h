// The HTTP side of the reference update server: reading a request head and writing a reply,
// with the faults of the command line applied.
#pragma once

#include <optional>
#include <string>

#include "server_options.h"

namespace lumafort::server {

// A request head is read up to this size; a longer one is refused.
inline constexpr size_t kMaxRequestHeadBytes = 16 * 1024;

struct RequestLine {
    std::string method;
    std::string target;
    std::string text;  // the whole first line, for the log
};

// The first line of a complete request head ("METHOD TARGET VERSION"), or no value when the
// line is not of that form.
std::optional<RequestLine> ParseRequestLine(const std::string& head);

// The bytes of a reply: status line, Content-Type, Content-Length, "Connection: close", the
// body. The faults may replace status and body, and --truncate announces more than is sent.
std::string ReplyBytes(int status, const std::string& body, const FaultOptions& faults);

}  // namespace lumafort::server
