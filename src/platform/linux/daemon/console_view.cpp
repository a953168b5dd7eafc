// The main window's view for a console: messages on the standard streams, nothing drawn.
#include "platform/linux/daemon/console_view.h"

namespace lumafort {

namespace {

// The style value splits as in a message box call: the low four bits choose the buttons and the
// next four the icon, so a style with an icon still matches its button type after masking.
constexpr unsigned kMbTypeMask = 0x0F;
constexpr unsigned kMbYesNoCancel = 3;
constexpr unsigned kMbIconMask = 0xF0;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Each line is flushed at once, so a message reaches a pipe or log file as soon as it is written
// and is not held in the stream's buffer.
void WriteLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

// Control bytes and DEL become a backslash, x and two lowercase hex digits (a tab, 0x09, gives
// "\x09"). A line break becomes a blank only when lineBreaksAsBlanks is set, and gives "\x0a"
// otherwise. Bytes from 0x80 up pass unchanged, so multibyte characters stay whole.
std::string PrintableText(std::string_view text, bool lineBreaksAsBlanks) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' && lineBreaksAsBlanks) {
            printable += ' ';
        } else if (byte < kFirstPrintable || byte == kDelete) {
            printable += "\\x";
            printable += kHexDigits[byte >> 4];
            printable += kHexDigits[byte & 0x0F];
        } else {
            printable += c;
        }
    }
    return printable;
}

ConsoleView::ConsoleView(std::FILE* out, std::FILE* err, ConsoleViewLoop* loop)
    : out_(out), err_(err), loop_(loop) {}

void ConsoleView::StatusMessageAdded(std::string_view text) {
    if (statusOutput_) {
        WriteLine(out_, PrintableText(text));
    }
}

// With no user to ask, a Yes/No or Yes/No/Cancel box is answered No and any other box OK. Boxes
// with the stop icon are counted as errors shown.
int ConsoleView::ShowMessageBox(const std::string& text, const char* caption, unsigned style) {
    if ((style & kMbIconMask) == kMbIconStop) {
        ++errorBoxesShown_;
    }
    WriteLine(err_, PrintableText(std::string(caption) + ": " + text, true));
    const unsigned type = style & kMbTypeMask;
    return type == kMbYesNo || type == kMbYesNoCancel ? kIdNo : kIdOk;
}

void ConsoleView::SetTimerEnabled(WindowTimer timer, bool enabled) {
    if (loop_ != nullptr) {
        loop_->SetTimerEnabled(timer, enabled);
    }
}

// The end is recorded even without a loop, so a caller can still read that one was requested.
void ConsoleView::EndProgram() {
    endRequested_ = true;
    if (loop_ != nullptr) {
        loop_->Stop();
    }
}

}  // namespace lumafort
