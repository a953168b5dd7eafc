// The password line, byte by byte from the standard input handle, so that nothing after the line
// is consumed; a console's echo is off while it is typed. A console hands its bytes over in its own
// (OEM) code page, not in the system's character set that the window stores: it is read in UTF-16
// and converted as the window converts its fields.
#include "platform/win32/service/password_line.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/win32/field_text.h"
#include "settings/guarded_storage.h"

namespace lumafort {

namespace {

constexpr const char* kPrompt = "Password: ";

// Turns a console's echo off for as long as it lives; nothing for a pipe or a file.
class EchoOff {
  public:
    explicit EchoOff(HANDLE input) : input_(input) {
        active_ = ::GetConsoleMode(input_, &saved_) &&
                  ::SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    ~EchoOff() {
        if (active_) {
            ::SetConsoleMode(input_, saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool Active() const { return active_; }

  private:
    HANDLE input_;
    DWORD saved_ = 0;
    bool active_ = false;
};

bool ReadLine(HANDLE input, std::string& line, std::string& problem) {
    char byte = 0;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(input, &byte, 1, &count, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) {
                return true;
            }
            problem = "cannot read the password (error " + std::to_string(::GetLastError()) + ")";
            return false;
        }
        if (count == 0) {
            return true;
        }
        switch (TakePasswordByte(byte, line, problem)) {
            case PasswordByte::Taken:
                break;
            case PasswordByte::LineEnded:
                return true;
            case PasswordByte::Refused:
                return false;
        }
    }
}

void Wipe(std::string& text) {
    WipeSecret(text.data(), text.size());
    text.clear();
}

void Wipe(std::wstring& text) {
    WipeSecret(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

// UTF-16 units read from the console per call.
constexpr DWORD kConsoleChunkUnits = 256;
// A line longer than this in UTF-16 units is too long in any character set: the rest of it is
// read and dropped, and the byte rule refuses the line.
constexpr std::size_t kMaxConsoleUnits = kMaxPasswordBytes + 2;

bool ReadConsoleLine(HANDLE input, std::wstring& line, std::string& problem) {
    wchar_t chunk[kConsoleChunkUnits];
    for (;;) {
        DWORD count = 0;
        if (!::ReadConsoleW(input, chunk, kConsoleChunkUnits, &count, nullptr)) {
            problem = "cannot read the password (error " + std::to_string(::GetLastError()) + ")";
            WipeSecret(chunk, sizeof chunk);
            return false;
        }
        const std::wstring_view read(chunk, count);
        const bool ended = count == 0 || read.find(L'\n') != std::wstring_view::npos;
        const std::size_t room =
            line.size() <= kMaxConsoleUnits ? kMaxConsoleUnits + 1 - line.size() : 0;
        line.append(read.substr(0, std::min<std::size_t>(read.size(), room)));
        WipeSecret(chunk, sizeof chunk);
        if (ended) {
            return true;
        }
    }
}

bool ReadConsolePassword(HANDLE input, std::string& password, std::string& problem) {
    std::wstring line;
    line.reserve(kMaxConsoleUnits + 1);
    const bool read =
        ReadConsoleLine(input, line, problem) && PasswordFromConsoleLine(line, password, problem);
    Wipe(line);
    return read;
}

}  // namespace

bool PasswordFromConsoleLine(const std::wstring& line, std::string& password,
                             std::string& problem) {
    Wipe(password);
    const std::size_t end = line.find(L'\n');
    std::wstring text = line.substr(0, end);
    if (!text.empty() && text.back() == L'\r') {
        text.pop_back();
    }
    FieldText ansi = AnsiText(text);
    Wipe(text);
    if (!ansi.representable) {
        Wipe(ansi.text);
        problem = "the password holds a character that the system's character set (code page " +
                  std::to_string(::GetACP()) +
                  ") cannot hold; the window could not store it either";
        return false;
    }
    for (const char byte : ansi.text) {
        if (TakePasswordByte(byte, password, problem) == PasswordByte::Refused) {
            Wipe(ansi.text);
            Wipe(password);
            return false;
        }
    }
    Wipe(ansi.text);
    return true;
}

bool ReadPasswordLine(std::string& password, std::string& problem) {
    Wipe(password);
    password.reserve(kMaxPasswordBytes + 1);
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    bool read = false;
    {
        const EchoOff echoOff(input);
        if (echoOff.Active()) {
            std::fputs(kPrompt, stderr);
            std::fflush(stderr);
        }
        read = echoOff.Active() ? ReadConsolePassword(input, password, problem)
                                : ReadLine(input, password, problem);
        if (echoOff.Active()) {
            std::fputc('\n', stderr);
        }
    }
    if (read && !password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    if (!read) {
        Wipe(password);
    }
    return read;
}

}  // namespace lumafort
