// The Linux clock: clock_gettime and localtime_r, and the formats of the LC_TIME locale.
#include "platform/linux/posix_local_clock.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace lumafort {
namespace {

constexpr long kNanosecondsPerMillisecond = 1'000'000;
constexpr int kLastRegularSecond = 59;
constexpr int kTmFirstYear = 1900;
// The locale's date format holds its own separators, so a '/' in it stands for itself.
constexpr std::string_view kDateSeparator = "/";

// One piece of a strftime format: a conversion such as "%-d", or one literal character.
struct FormatPiece {
    // True for a conversion, whose letter is the strftime letter; false for a literal character
    // held in letter.
    bool conversion = false;
    char letter = 0;
    // Set by the '-' or '_' flag; both count as no leading zero here.
    bool unpadded = false;
};

// Declared ahead because SplitConversion calls it to split an expansion, and it calls
// SplitConversion back.
void SplitFormat(std::string_view format, std::vector<FormatPiece>& pieces);

// Conversions that stand for several others.
std::string_view Expansion(char letter) {
    // Each expansion is split again in place of its conversion, so "%D" adds five pieces: m, '/',
    // d, '/', y.
    switch (letter) {
        case 'D':
            return "%m/%d/%y";
        case 'F':
            return "%Y-%m-%d";
        case 'r':
            return "%I:%M:%S %p";
        case 'T':
            return "%H:%M:%S";
        case 'R':
            return "%H:%M";
        default:
            return {};
    }
}

// Reads the conversion that starts after the '%' at `at`; returns the index after it.
std::size_t SplitConversion(std::string_view format, std::size_t at,
                            std::vector<FormatPiece>& pieces) {
    FormatPiece piece{true, 0, false};
    // Flags are skipped, only '-' and '_' being remembered, so "%-d" and "%_d" both give an
    // unpadded day.
    while (at < format.size() && std::strchr("-_0^#", format[at]) != nullptr) {
        piece.unpadded = piece.unpadded || format[at] == '-' || format[at] == '_';
        ++at;
    }
    // Field widths and the E and O modifiers change nothing here, so "%Ey" reads as a plain 'y'.
    while (at < format.size() && (std::isdigit(static_cast<unsigned char>(format[at])) ||
                                  format[at] == 'E' || format[at] == 'O')) {
        ++at;
    }
    // A format ending in '%' or in flags has no letter: nothing is added and the split stops.
    if (at >= format.size()) {
        return at;
    }
    piece.letter = format[at];
    // "%%" becomes a literal percent sign rather than a conversion.
    if (piece.letter == '%') {
        pieces.push_back({false, '%', false});
    } else if (const std::string_view expansion = Expansion(piece.letter); !expansion.empty()) {
        SplitFormat(expansion, pieces);
    } else {
        pieces.push_back(piece);
    }
    return at + 1;
}

void SplitFormat(std::string_view format, std::vector<FormatPiece>& pieces) {
    std::size_t at = 0;
    while (at < format.size()) {
        if (format[at] == '%') {
            at = SplitConversion(format, at + 1, pieces);
        } else {
            pieces.push_back({false, format[at], false});
            ++at;
        }
    }
}

std::vector<FormatPiece> Split(std::string_view format) {
    std::vector<FormatPiece> pieces;
    SplitFormat(format, pieces);
    return pieces;
}

// A literal character of a date format, quoted where the pattern would read it as a token.
void AppendDateLiteral(char c, std::string& pattern) {
    // A quote is doubled and the token letters are wrapped in quotes, so a literal 'y' in the
    // format cannot turn into a year.
    if (c == '\'') {
        pattern += "''";
    } else if (c == 'd' || c == 'M' || c == 'm' || c == 'y') {
        pattern += '\'';
        pattern += c;
        pattern += '\'';
    } else {
        pattern += c;
    }
}

// Any other conversion, such as a weekday name, gives nothing and drops out of the pattern.
std::string_view DateToken(const FormatPiece& piece) {
    switch (piece.letter) {
        case 'd':
            return piece.unpadded ? "d" : "dd";
        case 'e':
            return "d";
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            return piece.unpadded ? "M" : "MM";
        case 'y':
            return "yy";
        case 'Y':
            return "yyyy";
        default:
            return {};
    }
}

// For example "%d.%m.%Y" gives "dd.MM.yyyy" and "%-m/%-d/%y" gives "M/d/yy".
std::string ShortDatePattern(std::string_view dateFormat) {
    std::string pattern;
    for (const FormatPiece& piece : Split(dateFormat)) {
        if (piece.conversion) {
            pattern += DateToken(piece);
        } else {
            AppendDateLiteral(piece.letter, pattern);
        }
    }
    return pattern;
}

bool IsHour(char letter) {
    return std::strchr("HkIl", letter) != nullptr;
}

bool IsMarker(char letter) {
    return letter == 'p' || letter == 'P';
}

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void ApplyTimeFormat(std::string_view timeFormat, RegionalFormats& formats) {
    const std::vector<FormatPiece> pieces = Split(timeFormat);
    // Only the first hour conversion counts; a format with none leaves every time field as the
    // caller set it.
    const auto hour = std::find_if(pieces.begin(), pieces.end(), [](const FormatPiece& p) {
        return p.conversion && IsHour(p.letter);
    });
    if (hour == pieces.end()) {
        return;
    }
    formats.TwentyFourHour = hour->letter == 'H' || hour->letter == 'k';
    formats.HourLeadingZero = (hour->letter == 'H' || hour->letter == 'I') && !hour->unpadded;
    // The separator is all the literal text between the hour and the next conversion: "%H:%M:%S"
    // gives ":", "%Hh%M" gives "h".
    for (auto after = hour + 1; after != pieces.end() && !after->conversion; ++after) {
        formats.TimeSeparator += after->letter;
    }
    const auto marker = std::find_if(pieces.begin(), pieces.end(), [](const FormatPiece& p) {
        return p.conversion && IsMarker(p.letter);
    });
    // With no marker, marker is end(), which is never before the found hour, so this is false.
    formats.MarkerBeforeTime = marker < hour;
    // %P asks strftime for a lowercase marker, so the locale's markers are lowercased to match.
    if (marker != pieces.end() && marker->letter == 'P') {
        formats.AmMarker = Lowercase(formats.AmMarker);
        formats.PmMarker = Lowercase(formats.PmMarker);
    }
}

bool IsPlainCLocale(const char* name) {
    // These names, "C.UTF-8" among them, take the defaults of RegionalFormats() instead of their
    // langinfo.
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

}  // namespace

RegionalFormats RegionalFormatsFromLangInfo(std::string_view dateFormat,
                                            std::string_view timeFormat, std::string_view am,
                                            std::string_view pm) {
    // The fields are built in place: assigning the separator afterwards makes GCC 12 at -O3 warn
    // of an overlapping copy (-Wrestrict) that cannot happen.
    RegionalFormats formats{.ShortDatePattern = ShortDatePattern(dateFormat),
                            .DateSeparator = std::string(kDateSeparator),
                            .TimeSeparator = {},
                            .TwentyFourHour = false,
                            .HourLeadingZero = false,
                            .AmMarker = std::string(am),
                            .PmMarker = std::string(pm),
                            .MarkerBeforeTime = false};
    // Runs after the fields are built, since it appends to TimeSeparator and may lowercase the
    // markers.
    ApplyTimeFormat(timeFormat, formats);
    return formats;
}

std::int64_t PosixLocalClock::ElapsedMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // For example 5 s and 999,999,999 ns give 5999: the nanoseconds are truncated to whole
    // milliseconds.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

LocalTime PosixLocalClock::Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // localtime_r applies the time zone and writes into the caller's tm rather than a shared
    // static one.
    localtime_r(&now.tv_sec, &local);
    // A leap second shows as :59, the last second the calendar knows.
    return {local.tm_year + kTmFirstYear,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            std::min(local.tm_sec, kLastRegularSecond),
            static_cast<int>(now.tv_nsec / kNanosecondsPerMillisecond)};
}

RegionalFormats PosixLocalClock::Formats() {
    // A null locale argument only queries the current LC_TIME name without changing it.
    if (IsPlainCLocale(std::setlocale(LC_TIME, nullptr))) {
        return RegionalFormats();
    }
    // nl_langinfo reads the current locale, so a later setlocale shows at the next call.
    return RegionalFormatsFromLangInfo(nl_langinfo(D_FMT), nl_langinfo(T_FMT), nl_langinfo(AM_STR),
                                       nl_langinfo(PM_STR));
}

}  // namespace lumafort
