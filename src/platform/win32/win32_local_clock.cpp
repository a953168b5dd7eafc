// The Windows clock: GetLocalTime and the user's locale settings.
#include "platform/win32/win32_local_clock.h"

#include <windows.h>

#include <string>
#include <vector>

namespace lumafort {
namespace {

// The user's locale setting of the given type; empty when the platform gives none, which the
// time stamp then replaces by its default.
std::string LocaleText(LCTYPE type) {
    const int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0) {
        return std::string();
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer.data(), size) <= 0) {
        return std::string();
    }
    return std::string(buffer.data());
}

// The numeric locale settings used here are "0" or "1".
bool LocaleFlag(LCTYPE type) {
    return LocaleText(type) == "1";
}

}  // namespace

LocalTime Win32LocalClock::Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear,   now.wMonth,  now.wDay,         now.wHour,
            now.wMinute, now.wSecond, now.wMilliseconds};
}

std::int64_t Win32LocalClock::ElapsedMilliseconds() {
    return static_cast<std::int64_t>(GetTickCount64());
}

RegionalFormats Win32LocalClock::Formats() {
    RegionalFormats formats;
    formats.ShortDatePattern = LocaleText(LOCALE_SSHORTDATE);
    formats.DateSeparator = LocaleText(LOCALE_SDATE);
    formats.TimeSeparator = LocaleText(LOCALE_STIME);
    formats.TwentyFourHour = LocaleFlag(LOCALE_ITIME);
    formats.HourLeadingZero = LocaleFlag(LOCALE_ITLZERO);
    formats.AmMarker = LocaleText(LOCALE_S1159);
    formats.PmMarker = LocaleText(LOCALE_S2359);
    formats.MarkerBeforeTime = LocaleFlag(LOCALE_ITIMEMARKPOSN);
    return formats;
}

}  // namespace lumafort
