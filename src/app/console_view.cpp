// The main window's view for a console: messages on the standard streams, nothing drawn.
#include "app/console_view.h"

namespace lumafort {

namespace {

constexpr unsigned kMbTypeMask = 0x0F;
constexpr unsigned kMbYesNoCancel = 3;
constexpr unsigned kMbIconMask = 0xF0;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
// Bytes from 0x80 to 0x9F are the C1 control codes of the single-byte set (ISO 8859-1); some
// terminals obey them as escape sequences, so they are shown like the C0 ones.
constexpr unsigned char kLastC1Control = 0x9F;
constexpr unsigned char kUtf8LeadTwoBytes = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;
constexpr unsigned char kUtf8ContinuationBits = 0x3F;

bool IsControl(unsigned char byte) {
    return byte < kFirstPrintable || (byte >= kDelete && byte <= kLastC1Control);
}

// An ISO 8859-1 letter or sign is the code point of the same number, two bytes in UTF-8.
void AppendAsUtf8(std::string& text, unsigned char byte) {
    text += static_cast<char>(kUtf8LeadTwoBytes | (byte >> 6));
    text += static_cast<char>(kUtf8Continuation | (byte & kUtf8ContinuationBits));
}

void WriteLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

std::string PrintableText(std::string_view text, bool lineBreaksAsBlanks) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' && lineBreaksAsBlanks) {
            printable += ' ';
        } else if (IsControl(byte)) {
            printable += "\\x";
            printable += kHexDigits[byte >> 4];
            printable += kHexDigits[byte & 0x0F];
        } else if (byte > kDelete) {
            AppendAsUtf8(printable, byte);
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

int ConsoleView::ShowMessageBox(const std::string& text, const char* caption, unsigned style) {
    if ((style & kMbIconMask) == kMbIconStop) {
        ++errorBoxesShown_;
    }
    WriteLine(err_, PrintableText(std::string(caption) + ": " + text, true));
    const unsigned type = style & kMbTypeMask;
    return type == kMbYesNo || type == kMbYesNoCancel ? kIdNo : kIdOk;
}

void ConsoleView::SetTimerEnabled(WindowTimer timer, bool enabled) {
    if (timer == WindowTimer::UpdateTime && !countdownTimerForwarded_) {
        return;
    }
    if (loop_ != nullptr) {
        loop_->SetTimerEnabled(timer, enabled);
    }
}

void ConsoleView::StartTimer(WindowTimer timer, std::int64_t delayMs) {
    if (loop_ != nullptr) {
        loop_->StartTimer(timer, delayMs);
    }
}

void ConsoleView::EndProgram() {
    endRequested_ = true;
    if (loop_ != nullptr) {
        loop_->Stop();
    }
}

}  // namespace lumafort
