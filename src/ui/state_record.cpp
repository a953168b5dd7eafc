// The state record's JSON form: writing it, and a reader that takes only the flat object it
// writes, bounded in size, so that a damaged or planted file is refused with a reason.
#include "ui/state_record.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <type_traits>

namespace lumafort {

namespace {

// Whole days are split off with floor division in UtcTimeText, so times before 1970 still give a
// time of day from 0 to 86399 seconds.
constexpr std::int64_t kSecondsPerDay = 86400;
// 0000-01-01 to 9999-12-31: what four year digits can write.
constexpr std::int64_t kEarliestUnixSeconds = -62167219200;
// 9999-12-31T23:59:59Z, the last second UtcTimeText can write with four year digits; it is also
// the largest interval_seconds that ParseStateRecord accepts.
constexpr std::int64_t kLatestUnixSeconds = 253402300799;
// The core's ellipsis byte is written to JSON as U+2026 and read back to this byte, so it survives
// a write and read of the record unchanged.
constexpr unsigned char kCoreEllipsis = 0x85;
constexpr char32_t kUnicodeEllipsis = 0x2026;
// The upper bound for failures_in_row on reading; it fits a 32-bit int, so the cast in
// ParseStateRecord keeps the value.
constexpr std::size_t kMaxFailuresInRow = 1'000'000'000;

struct StateName {
    RecordedState state;
    const char* text;
};

// One table serves both directions: RecordedStateText writes these texts, and NamedField accepts
// only these texts on reading.
constexpr StateName kStateNames[] = {
    {RecordedState::NotConfigured, "not configured"},
    {RecordedState::NoUpdateYet, "no update yet"},
    {RecordedState::Updating, "updating"},
    {RecordedState::Registered, "registered"},
    {RecordedState::RegisteredWithWarning, "registered with a warning"},
    {RecordedState::Failing, "failing"},
    {RecordedState::PasswordUndecryptable, "password undecryptable"},
};

struct WriterName {
    RecordWriter writer;
    const char* text;
};

// The texts for the "writer" field, looked up the same way as kStateNames.
constexpr WriterName kWriterNames[] = {
    {RecordWriter::Service, "service"},
    {RecordWriter::Window, "window"},
    {RecordWriter::Once, "once"},
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the civil-date algorithms of
// the public domain "chrono-compatible low-level date algorithms").
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, so January and February belong to the year before and a leap day
    // falls on the last day of the shifted year.
    y -= m <= 2;
    // Floor division for negative years: y = -1 gives (-1 - 399) / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the shifted year, from March 1 = 0; February 1 (m = 2) gives (153 * 11 + 2) / 5 =
    // 337, the days from March to the end of January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097
    // + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: the shifted z counts days from 0000-03-01 within 400-year eras of
// 146097 days.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days of the era before dividing by 365, so yoe stays from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March = 0; mp 10 and 11 are January and February, which is why the
    // year below gains one for them.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Writes code points below 0x10000 in one to three bytes; its callers pass byte values up to 0xFF
// and U+2026 only.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F ||
                   (byte >= 0x80 && byte < 0xA0 && byte != kCoreEllipsis)) {
            out += "\\u00";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        } else if (byte == kCoreEllipsis) {
            AppendUtf8(out, kUnicodeEllipsis);
        } else {
            AppendUtf8(out, byte);
        }
    }
    out += '"';
}

// out always starts with "{", so a size above one means a field is already there and needs the ",
// " separator.
void AppendField(std::string& out, const char* name) {
    if (out.size() > 1) {
        out += ", ";
    }
    out += '"';
    out += name;
    out += "\": ";
}

void AppendText(std::string& out, const char* name, std::string_view text) {
    AppendField(out, name);
    AppendJsonString(out, text);
}

// A time that is absent is written as null, which TimeField reads back as an empty optional.
void AppendTime(std::string& out, const char* name, const std::optional<std::int64_t>& time) {
    AppendField(out, name);
    if (time) {
        AppendJsonString(out, UtcTimeText(*time));
    } else {
        out += "null";
    }
}

void AppendNumber(std::string& out, const char* name, std::int64_t number) {
    AppendField(out, name);
    out += std::to_string(number);
}

// One JSON value of the flat object: a text (already decoded to the core's character set), a
// whole number, or null. Objects, arrays, true and false are none of the record's fields.
struct JsonValue {
    enum class Kind { Text, Number, Null } kind = Kind::Null;
    std::string text;
    std::int64_t number = 0;
};

// A reader of one flat JSON object, with the position of the first problem.
class FlatObjectReader {
  public:
    explicit FlatObjectReader(std::string_view text) : text_(text) {}

    // Accepts blanks around the tokens, an empty object, and members whose values are texts, whole
    // numbers or null. Anything else fails with a problem that names the byte position. On failure
    // `fields` may be partly filled.
    bool Read(std::map<std::string, JsonValue>& fields, std::string& problem) {
        SkipBlanks();
        if (!Take('{')) {
            return Fail("it does not begin with {", problem);
        }
        SkipBlanks();
        if (!Take('}')) {
            // Once the object is not empty at least one member is required, so "{,}" or a trailing
            // comma fails in ReadString for lack of a quote.
            do {
                SkipBlanks();
                std::string name;
                JsonValue value;
                if (!ReadString(name, problem)) {
                    return false;
                }
                SkipBlanks();
                if (!Take(':')) {
                    return Fail("a field name without a colon", problem);
                }
                SkipBlanks();
                if (!ReadValue(value, problem)) {
                    return false;
                }
                // emplace does not replace a name already in the map, so a second "state" is
                // refused rather than overriding the first.
                if (!fields.emplace(std::move(name), std::move(value)).second) {
                    return Fail("a field given twice", problem);
                }
                SkipBlanks();
            } while (Take(','));
            if (!Take('}')) {
                return Fail("an object that is not closed", problem);
            }
        }
        SkipBlanks();
        // Trailing blanks are allowed, among them the line feed that StateRecordJson appends after
        // the brace.
        if (position_ != text_.size()) {
            return Fail("more after the object", problem);
        }
        return true;
    }

  private:
    // The problem reads, for example, "a field given twice (at byte 57)", with the position where
    // reading stopped.
    bool Fail(const char* what, std::string& problem) const {
        problem = std::string(what) + " (at byte " + std::to_string(position_) + ")";
        return false;
    }

    // The four whitespace characters of JSON; no others are skipped.
    void SkipBlanks() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n' || text_[position_] == '\r')) {
            ++position_;
        }
    }

    bool Take(char c) {
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    bool ReadValue(JsonValue& value, std::string& problem) {
        if (position_ >= text_.size()) {
            return Fail("the file ends inside the object", problem);
        }
        const char c = text_[position_];
        if (c == '"') {
            value.kind = JsonValue::Kind::Text;
            return ReadString(value.text, problem);
        }
        // substr is cut short near the end of the text, so a truncated "nul" does not match and
        // falls through to the final failure.
        if (text_.substr(position_, 4) == "null") {
            position_ += 4;
            value.kind = JsonValue::Kind::Null;
            return true;
        }
        // from_chars reads an optional minus and the digits. A lone "-" or a value beyond 64 bits
        // sets an error code.
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            const char* begin = text_.data() + position_;
            const auto [end, error] =
                std::from_chars(begin, text_.data() + text_.size(), value.number);
            if (error != std::errc()) {
                return Fail("a number that is not a whole number within 64 bits", problem);
            }
            position_ += static_cast<std::size_t>(end - begin);
            // A fraction or exponent is refused here with its own message, rather than leaving
            // ".5" for the caller to trip over.
            if (position_ < text_.size() &&
                (text_[position_] == '.' || text_[position_] == 'e' || text_[position_] == 'E')) {
                return Fail("a number that is not a whole number", problem);
            }
            return true;
        }
        return Fail("a value that is not a text, a whole number or null", problem);
    }

    bool ReadHex4(char32_t& code, std::string& problem) {
        // position_ never exceeds the size, so the subtraction cannot wrap.
        if (text_.size() - position_ < 4) {
            return Fail("a \\u escape cut short", problem);
        }
        code = 0;
        // Takes hexadecimal digits in either case, most significant first, so "00e9" gives 0xE9.
        for (int i = 0; i < 4; ++i) {
            const char h = text_[position_++];
            code <<= 4;
            if (h >= '0' && h <= '9') {
                code |= static_cast<char32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                code |= static_cast<char32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                code |= static_cast<char32_t>(h - 'A' + 10);
            } else {
                return Fail("a \\u escape that is not hexadecimal", problem);
            }
        }
        return true;
    }

    // One UTF-8 sequence at the position, as a code point; false when it is not one.
    bool ReadUtf8(char32_t& code) {
        const auto lead = static_cast<unsigned char>(text_[position_]);
        // The lead byte sets the length; a stray continuation byte (0x80 to 0xBF) gives 0 and is
        // refused.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || text_.size() - position_ < static_cast<std::size_t>(length)) {
            return false;
        }
        // 0x3F shifted by length - 1 keeps the payload bits of the lead: 0x1F, 0x0F or 0x07. For
        // C3 A9 the code is 3, then (3 << 6) | 0x29 = 0xE9.
        code = lead & (0x3F >> (length - 1));
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text_[position_ + i]);
            // Each following byte must have the 10xxxxxx form; its six low bits are shifted into
            // the code.
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        position_ += static_cast<std::size_t>(length);
        return true;
    }

    // A character outside the core's character set reads as '?'.
    static void AppendCoreCharacter(std::string& out, char32_t code) {
        if (code == kUnicodeEllipsis) {
            out += static_cast<char>(kCoreEllipsis);
        } else if (code <= 0xFF) {
            out += static_cast<char>(code);
        } else {
            out += '?';
        }
    }

    bool ReadString(std::string& out, std::string& problem) {
        if (!Take('"')) {
            return Fail("a text that does not begin with a quote", problem);
        }
        while (position_ < text_.size()) {
            const auto byte = static_cast<unsigned char>(text_[position_]);
            if (byte == '"') {
                ++position_;
                return true;
            }
            if (byte < 0x20) {
                return Fail("a control character inside a text", problem);
            }
            char32_t code = byte;
            if (byte == '\\') {
                ++position_;
                if (position_ >= text_.size()) {
                    // A backslash as the last byte leaves the loop and reports that the file ends
                    // inside a text.
                    break;
                }
                const char escape = text_[position_++];
                switch (escape) {
                    case '"':
                    case '\\':
                    case '/':
                        code = static_cast<unsigned char>(escape);
                        break;
                    case 'b':
                        code = '\b';
                        break;
                    case 'f':
                        code = '\f';
                        break;
                    case 'n':
                        code = '\n';
                        break;
                    case 'r':
                        code = '\r';
                        break;
                    case 't':
                        code = '\t';
                        break;
                    case 'u':
                        if (!ReadHex4(code, problem)) {
                            return false;
                        }
                        break;
                    default:
                        return Fail("an unknown escape inside a text", problem);
                }
            } else if (byte >= 0x80) {
                if (!ReadUtf8(code)) {
                    return Fail("a text that is not UTF-8", problem);
                }
            } else {
                // Plain ASCII advances by one here; the escape and UTF-8 branches have already
                // moved the position themselves.
                ++position_;
            }
            AppendCoreCharacter(out, code);
        }
        return Fail("the file ends inside a text", problem);
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// A missing field succeeds and leaves `out` as it was, which in ParseStateRecord is the
// StateRecord default.
bool TextField(const std::map<std::string, JsonValue>& fields, const char* name, std::string& out,
               std::string& problem) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return true;
    }
    if (found->second.kind != JsonValue::Kind::Text) {
        problem = std::string("\"") + name + "\" is not a text";
        return false;
    }
    out = found->second.text;
    return true;
}

bool TimeField(const std::map<std::string, JsonValue>& fields, const char* name,
               std::optional<std::int64_t>& out, std::string& problem) {
    const auto found = fields.find(name);
    // A missing field and an explicit null both read as "no time", matching what AppendTime
    // writes.
    if (found == fields.end() || found->second.kind == JsonValue::Kind::Null) {
        out.reset();
        return true;
    }
    std::int64_t time = 0;
    if (found->second.kind != JsonValue::Kind::Text || !ParseUtcTime(found->second.text, time)) {
        problem = std::string("\"") + name + "\" is not a time such as 2026-12-13T12:01:05Z";
        return false;
    }
    out = time;
    return true;
}

// Accepts only a JSON number from 0 to `maximum` inclusive; a text such as "5" is refused.
bool NumberField(const std::map<std::string, JsonValue>& fields, const char* name,
                 std::int64_t maximum, std::int64_t& out, std::string& problem) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return true;
    }
    if (found->second.kind != JsonValue::Kind::Number || found->second.number < 0 ||
        found->second.number > maximum) {
        problem = std::string("\"") + name + "\" is not a whole number from 0 to " +
                  std::to_string(maximum);
        return false;
    }
    out = found->second.number;
    return true;
}

// Works over both name tables; `if constexpr` picks the member that exists for the Value type, and
// any Value other than RecordedState is taken as a writer.
template <typename Named, typename Value, std::size_t N>
bool NamedField(const std::map<std::string, JsonValue>& fields, const char* name,
                const Named (&names)[N], Value& out, std::string& problem) {
    if (fields.find(name) == fields.end()) {
        return true;
    }
    std::string text;
    if (!TextField(fields, name, text, problem)) {
        return false;
    }
    for (const Named& entry : names) {
        if (text == entry.text) {
            if constexpr (std::is_same_v<Value, RecordedState>) {
                out = entry.state;
            } else {
                out = entry.writer;
            }
            return true;
        }
    }
    problem = std::string("\"") + name + "\" names none of ours";
    return false;
}

}  // namespace

// A state missing from kStateNames gives "", which NamedField would refuse when the record is read
// back.
const char* RecordedStateText(RecordedState state) {
    for (const StateName& entry : kStateNames) {
        if (entry.state == state) {
            return entry.text;
        }
    }
    return "";
}

const char* RecordWriterText(RecordWriter writer) {
    for (const WriterName& entry : kWriterNames) {
        if (entry.writer == writer) {
            return entry.text;
        }
    }
    return "";
}

// Out-of-range times are clamped to 0000-01-01 and 9999-12-31 so the year keeps four digits. -1
// gives days -1 and seconds 86399, so it is written as 1969-12-31T23:59:59Z.
std::string UtcTimeText(std::int64_t unixSeconds) {
    if (unixSeconds < kEarliestUnixSeconds) {
        unixSeconds = kEarliestUnixSeconds;
    } else if (unixSeconds > kLatestUnixSeconds) {
        unixSeconds = kLatestUnixSeconds;
    }
    std::int64_t days = unixSeconds / kSecondsPerDay;
    std::int64_t seconds = unixSeconds % kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(year), month, day, static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool ParseUtcTime(std::string_view text, std::int64_t& unixSeconds) {
    // YYYY-MM-DDThh:mm:ssZ
    static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
    // Only the exact 20-character form is taken, with no fractions, offsets or lowercase letters.
    if (text.size() != kForm.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) {
            return false;
        }
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // The day is checked only from 1 here; the round trip below rejects days past the end of the
    // month. A 60th second is refused.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    // An impossible date rolls into the next month. 2023-02-30 comes back as March 2, so d = 2
    // differs from 30 and the text is refused.
    CivilFromDays(days, y, m, d);
    if (static_cast<int>(d) != day) {
        return false;
    }
    unixSeconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return true;
}

// Writes the fields in a fixed order. extraFields goes in verbatim before the closing brace, so it
// must start with ", " and hold complete members. The result ends with "}\n".
std::string StateRecordJson(const StateRecord& record, std::string_view extraFields) {
    std::string out = "{";
    AppendText(out, "state", RecordedStateText(record.state));
    AppendText(out, "registered_address", record.registeredAddress);
    AppendTime(out, "last_attempt", record.lastAttempt);
    AppendTime(out, "last_acknowledgement", record.lastAcknowledgement);
    AppendTime(out, "next_due", record.nextDue);
    AppendText(out, "last_failure", record.lastFailure);
    AppendTime(out, "failing_since", record.failingSince);
    AppendNumber(out, "failures_in_row", record.failuresInRow);
    AppendText(out, "warning", record.warning);
    AppendText(out, "program", record.program);
    AppendText(out, "version", record.version);
    AppendNumber(out, "pid", record.pid);
    AppendText(out, "writer", RecordWriterText(record.writer));
    AppendNumber(out, "interval_seconds", record.intervalSeconds);
    out += extraFields;
    out += "}\n";
    return out;
}

bool ParseStateRecord(std::string_view text, StateRecord& record, std::string& problem) {
    // The size bound is checked before any parsing, so an oversized file costs no reading work.
    if (text.size() > kMaxStateRecordBytes) {
        problem = "longer than " + std::to_string(kMaxStateRecordBytes) + " bytes";
        return false;
    }
    std::map<std::string, JsonValue> fields;
    FlatObjectReader reader(text);
    if (!reader.Read(fields, problem)) {
        problem = "not a JSON object: " + problem;
        return false;
    }
    // Fields are read into a fresh record, so a failure leaves the caller's `record` untouched.
    // Absent optional fields take StateRecord's defaults.
    StateRecord read;
    // "state" is the only required field; names the reader does not look up are accepted and
    // ignored.
    if (fields.find("state") == fields.end()) {
        problem = "no \"state\"";
        return false;
    }
    std::int64_t failures = 0;
    // Checks stop at the first failing field, whose message stays in `problem`.
    if (!NamedField(fields, "state", kStateNames, read.state, problem) ||
        !NamedField(fields, "writer", kWriterNames, read.writer, problem) ||
        !TextField(fields, "registered_address", read.registeredAddress, problem) ||
        !TimeField(fields, "last_attempt", read.lastAttempt, problem) ||
        !TimeField(fields, "last_acknowledgement", read.lastAcknowledgement, problem) ||
        !TimeField(fields, "next_due", read.nextDue, problem) ||
        !TextField(fields, "last_failure", read.lastFailure, problem) ||
        !TimeField(fields, "failing_since", read.failingSince, problem) ||
        !NumberField(fields, "failures_in_row", kMaxFailuresInRow, failures, problem) ||
        !TextField(fields, "warning", read.warning, problem) ||
        !TextField(fields, "program", read.program, problem) ||
        !TextField(fields, "version", read.version, problem) ||
        !NumberField(fields, "pid", std::numeric_limits<std::int32_t>::max(), read.pid, problem) ||
        !NumberField(fields, "interval_seconds", kLatestUnixSeconds, read.intervalSeconds,
                     problem)) {
        return false;
    }
    read.failuresInRow = static_cast<int>(failures);
    record = std::move(read);
    return true;
}

}  // namespace lumafort
