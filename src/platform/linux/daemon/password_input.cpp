// Reading the password line from standard input, byte by byte so that nothing after the line
// is consumed, with echo off on a terminal.
#include "platform/linux/daemon/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumafort {

namespace {

constexpr const char* kPrompt = "Password: ";

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
  public:
    // Saves the terminal's settings first; when tcgetattr fails, for example because the
    // descriptor is not a terminal, active_ stays false and the destructor restores nothing.
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) {
            return;
        }
        termios quiet = saved_;
        // Only ECHO is cleared, so line buffering stays on and the typed line still arrives when
        // Enter is pressed.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH drops any input typed before echo went off; active_ records whether the change
        // took effect.
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(fd_, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// Reads one byte per read call so that nothing after the line feed leaves the descriptor. End of
// input counts as a finished line, so empty input gives an empty password. It fails only on a read
// error or when TakePasswordByte refuses a byte.
bool ReadLine(int fd, std::string& line, std::string& problem) {
    char byte = 0;
    for (;;) {
        const ssize_t count = read(fd, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            problem = std::string("cannot read the password: ") + std::strerror(errno);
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

}  // namespace

void WipeText(std::string& text) {
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as dead
    // stores before clear(). Only the bytes up to size() are zeroed.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = 0;
    }
    text.clear();
}

bool ReadPasswordLine(int fd, std::string& password, std::string& problem) {
    WipeText(password);
    // With the capacity reserved up front, appending up to kMaxPasswordBytes + 1 bytes never
    // reallocates, so no copy of the password is left in released memory.
    password.reserve(kMaxPasswordBytes + 1);
    bool read = false;
    if (isatty(fd)) {
        std::fputs(kPrompt, stderr);
        std::fflush(stderr);
        // Echo is off only inside this block and is restored when the block ends, after the line
        // feed below is written.
        const EchoOff echoOff(fd);
        read = ReadLine(fd, password, problem);
        // The Enter key was not echoed, so the line feed is written here to end the prompt line.
        std::fputc('\n', stderr);
    } else {
        read = ReadLine(fd, password, problem);
    }
    if (!read) {
        WipeText(password);
        return false;
    }
    // Removes the carriage return of a line that ended in CR LF.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return true;
}

}  // namespace lumafort
