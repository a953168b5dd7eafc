// Strips what could make a status line say more, or something else, than its words.
#include "ui/plain_status_text.h"

#include "ui/client_state.h"

namespace lumafort {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kLastC1Control = 0x9F;
constexpr char kInsertMark = '%';

bool IsControl(unsigned char byte) {
    return byte < kFirstPrintable || (byte >= kDelete && byte <= kLastC1Control &&
                                      byte != static_cast<unsigned char>(kEllipsis));
}

}  // namespace

std::string PlainStatusText(std::string_view text, InsertSequences inserts) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        if (IsControl(static_cast<unsigned char>(c)) ||
            (c == kInsertMark && inserts == InsertSequences::Strip)) {
            continue;
        }
        plain += c;
    }
    return plain;
}

}  // namespace lumafort
