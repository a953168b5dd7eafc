// The rule for settings given from outside the window.
#include "settings/settings_rules.h"

#include <algorithm>
#include <cstdio>

#include "settings/client_settings.h"

namespace lumafort {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

// Counts bytes 0x00 to 0x1f and 0x7f as control bytes; the cast to unsigned char keeps bytes 0x80
// and up (as in UTF-8 names) from reading as negative and being refused.
bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
}

// Formats the byte as "0x" and two lowercase hex digits, so a line feed gives "0x0a"; eight chars
// hold those four and the terminating zero.
std::string ByteText(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned char>(c));
    return text;
}

}  // namespace

// Checks the host name, then the password, then the interval, and returns only the first problem
// it finds.
std::string SettingsProblem(const std::string& hostname, const std::string& password,
                            std::optional<std::int64_t> interval) {
    if (hostname.empty()) {
        return "the host name is empty";
    }
    if (hostname.size() > kMaxHostnameBytes) {
        return "the host name is longer than " + std::to_string(kMaxHostnameBytes) + " bytes";
    }
    if (const auto control = std::find_if(hostname.begin(), hostname.end(), IsControlByte);
        control != hostname.end()) {
        return "the host name holds the control byte " + ByteText(*control) +
               ", which no update can send";
    }
    if (std::string problem = PasswordProblem(password); !problem.empty()) {
        return problem;
    }
    // The sign test is needed: a negative multiple such as minus one step leaves remainder 0 and
    // would pass the modulo check alone.
    if (interval.has_value() && (*interval <= 0 || *interval % UpdateIntervalStep != 0)) {
        return "the interval is not a positive multiple of 15 minutes";
    }
    return {};
}

std::string PasswordProblem(const std::string& password) {
    if (password.empty()) {
        return "the password is empty";
    }
    if (password.size() > kMaxPasswordBytes) {
        return "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
    }
    if (password.find('\0') != std::string::npos) {
        return "the password holds a NUL byte";
    }
    return {};
}

}  // namespace lumafort
