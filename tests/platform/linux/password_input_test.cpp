// Reading the password line of --configure from standard input.
#include "platform/linux/daemon/password_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace lumafort {
namespace {

// The result of one read: whether ReadPasswordLine accepted the input, what it put in the password
// and problem outputs, and the bytes it left in the pipe.
struct Outcome {
    bool read = false;
    std::string password;
    std::string problem;
    std::string rest;  // what was left unread
};

// All of input is written before anything reads, so it must fit in the pipe's buffer or the write
// blocks. The write end is closed first, so the reader meets end of file right after the last
// byte.
Outcome ReadFrom(const std::string& input) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    Outcome outcome;
    outcome.read = ReadPasswordLine(fds[0], outcome.password, outcome.problem);
    char buffer[64];
    // Drains whatever ReadPasswordLine left, so a test can tell whether it read past the end of
    // the line.
    for (ssize_t count; (count = read(fds[0], buffer, sizeof buffer)) > 0;) {
        outcome.rest.append(buffer, static_cast<std::size_t>(count));
    }
    close(fds[0]);
    return outcome;
}

TEST(PasswordInput, ReadsOneLineWithoutItsEnd) {
    const std::pair<std::string, std::string> cases[] = {
        {"secret\n", "secret"},
        {"secret\r\n", "secret"},
        {"secret", "secret"},
        {"with blank \n", "with blank "},
        {"\n", ""},
        {"", ""},
    };
    for (const auto& [input, password] : cases) {
        const Outcome outcome = ReadFrom(input);
        EXPECT_TRUE(outcome.read) << outcome.problem;
        EXPECT_EQ(outcome.password, password) << testing::PrintToString(input);
    }
    // The second line must still be in the pipe: the reader stops at the first newline and does
    // not buffer ahead.
    EXPECT_EQ(ReadFrom("first\nsecond\n").rest, "second\n") << "only the line is read";
}

TEST(PasswordInput, RefusesANulByteAndAnOverlongLine) {
    // The length 8 keeps the NUL and the bytes after it; the C-string constructor would stop at
    // "se".
    const Outcome nul = ReadFrom(std::string("se\0cret\n", 8));
    EXPECT_FALSE(nul.read);
    EXPECT_EQ(nul.password, "");
    EXPECT_NE(nul.problem.find("NUL"), std::string::npos);

    // The limit is inclusive: kMaxPasswordBytes bytes before the newline are accepted, and one
    // more is refused.
    EXPECT_TRUE(ReadFrom(std::string(kMaxPasswordBytes, 'x') + "\n").read);
    const Outcome overlong = ReadFrom(std::string(kMaxPasswordBytes + 1, 'x') + "\n");
    EXPECT_FALSE(overlong.read);
    EXPECT_NE(overlong.problem.find("longer than"), std::string::npos);
}

}  // namespace
}  // namespace lumafort
