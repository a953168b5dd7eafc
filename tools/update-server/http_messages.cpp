// Request lines and replies of the reference update server.
#include "http_messages.h"

namespace lumafort::server {
namespace {

// What --truncate announces beyond the body it sends.
constexpr size_t kTruncatedMissingBytes = 1000;

// Parses the first line of a request head and renders complete replies. ReplyBytes applies the
// fault options on top of the service's status and body. ReasonPhrase gives the phrase for the
// status line, and "Status" for any code it does not list, such as a --status of 299.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

std::optional<RequestLine> ParseRequestLine(const std::string& head) {
    const size_t end = head.find("\r\n");
    RequestLine line;
    line.text = head.substr(0, end);
    const size_t firstSpace = line.text.find(' ');
    const size_t lastSpace = line.text.rfind(' ');
    // The line needs at least two spaces and a last word starting with "HTTP/". The target is
    // everything between the first and the last space, so "GET /a b HTTP/1.1" gives the target "/a
    // b".
    if (firstSpace == std::string::npos || lastSpace == firstSpace ||
        line.text.compare(lastSpace + 1, 5, "HTTP/") != 0) {
        return std::nullopt;
    }
    line.method = line.text.substr(0, firstSpace);
    line.target = line.text.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    return line;
}

std::string ReplyBytes(int status, const std::string& body, const FaultOptions& faults) {
    const int sentStatus = faults.fixedStatus != 0 ? faults.fixedStatus : status;
    std::string sentBody = body;
    // --body takes precedence over --body-size, and a bodySize of -1 keeps the service's body.
    if (faults.fixedBody) {
        sentBody = *faults.fixedBody;
    } else if (faults.bodySize >= 0) {
        sentBody.assign(static_cast<size_t>(faults.bodySize), 'x');
    }
    // For example, a 5-byte body under --truncate announces a Content-Length of 1005.
    const size_t announced = sentBody.size() + (faults.truncate ? kTruncatedMissingBytes : 0);
    return "HTTP/1.1 " + std::to_string(sentStatus) + " " + ReasonPhrase(sentStatus) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(announced) +
           "\r\nConnection: close\r\n\r\n" + sentBody;
}

}  // namespace lumafort::server
