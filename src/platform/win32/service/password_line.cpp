// The password line, byte by byte from the standard input handle, so that nothing after the line
// is consumed; a console's echo is off while it is typed.
#include "platform/win32/service/password_line.h"

#include <windows.h>

#include <cstdio>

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

}  // namespace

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
        read = ReadLine(input, password, problem);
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
