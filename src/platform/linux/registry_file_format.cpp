// Writes and reads the settings file in the text format of Windows registry exports.
#include "platform/linux/registry_file_format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumafort {
namespace {

constexpr std::string_view kHeaderLine = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRootPrefix = "HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kBinaryPrefix = "hex:";
constexpr std::string_view kTypedHexPrefix = "hex(";
// regedit wraps hex lists so that no line, with its trailing backslash, is wider than this.
constexpr std::size_t kHexLineWidthChars = 80;
// A continued hex list ends its line in a backslash and goes on after a two-space indent.
constexpr std::string_view kHexContinuation = "\\\n  ";
constexpr std::size_t kDwordBytes = 4;
// The type in "hex(...)" is a 32-bit number, so at most eight hex digits.
constexpr std::size_t kMaxTypeDigits = 8;
constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes below space and DEL; bytes from 0x80 up pass, so UTF-8 text is not refused.
bool IsControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool HasControlBytes(std::string_view text) {
    for (unsigned char c : text) {
        if (IsControlByte(c)) {
            return true;
        }
    }
    return false;
}

// ---- Writing ----

std::string Quoted(std::string_view text) {
    // Only backslash and quote are escaped, the two escapes ReadQuoted accepts back.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// Digits are prepended from the lowest nibble, the do-loop giving "0" for zero, then zeros pad to
// minDigits: (0x1a, 2) gives "1a", (5, 8) gives "00000005"; longer numbers are never cut.
std::string HexNumber(std::uint32_t number, std::size_t minDigits) {
    std::string digits;
    do {
        digits.insert(digits.begin(), kHexDigits[number & 0xf]);
        number >>= 4;
    } while (number != 0);
    if (digits.size() < minDigits) {
        digits.insert(0, minDigits - digits.size(), '0');
    }
    return digits;
}

// Plain text: data ending in a zero byte that is its only zero, with no control bytes before.
bool IsPlainString(const std::vector<std::uint8_t>& data) {
    if (data.empty() || data.back() != 0) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (IsControlByte(data[i])) {
            return false;
        }
    }
    return true;
}

// lineStart marks where the current output line begins, so only that line's width is measured.
void AppendHexList(std::string& line, std::size_t lineStart,
                   const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string piece = HexNumber(data[i], 2);
        if (i + 1 < data.size()) {
            piece += ',';
        }
        // Pieces are "xx," and the 1 keeps room for a backslash: at 78 characters, 78 + 3 + 1 = 82
        // is over 80, so the line is continued first.
        if (line.size() - lineStart + piece.size() + 1 > kHexLineWidthChars) {
            line += kHexContinuation;
            // lineStart now points at the two-space indent, which counts toward the new line's
            // width.
            lineStart = line.size() - 2;
        }
        line += piece;
    }
}

std::string FormatValue(const std::string& name, const RegistryValue& value) {
    // An empty name is the default value, written as "@".
    std::string line = name.empty() ? "@=" : Quoted(name) + "=";
    const auto type = static_cast<std::uint32_t>(value.type);
    // The terminating zero is left out of the quotes; ParseData adds it back.
    if (value.type == RegistryType::String && IsPlainString(value.data)) {
        line += Quoted(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                        value.data.size() - 1));
    } else if (value.type == RegistryType::Dword && value.data.size() == kDwordBytes) {
        // Little-endian: bytes 78 56 34 12 give "dword:12345678", always eight digits.
        const std::uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                     static_cast<std::uint32_t>(value.data[3]) << 24;
        line += std::string(kDwordPrefix) + HexNumber(number, 2 * kDwordBytes);
    } else {
        // Binary data use "hex:"; any other type, or a string or dword whose data fit neither form
        // above, uses "hex(type):" with the type in unpadded lowercase hex.
        line += value.type == RegistryType::Binary
                    ? std::string(kBinaryPrefix)
                    : std::string(kTypedHexPrefix) + HexNumber(type, 1) + "):";
        AppendHexList(line, 0, value.data);
    }
    return line + '\n';
}

// ---- Reading ----

class Parser {
  public:
    // lines_ are views into text, which must outlive the Parser; ParseRegistryFile uses it only
    // within one call.
    explicit Parser(std::string_view text) { SplitLines(text); }

    RegistryDocument Parse() {
        // Fail throws, with lines counted from 1, so any syntax fault ends the parse with no
        // partial document.
        if (lines_.empty() || lines_[0] != kHeaderLine) {
            Fail(1, "the first line is not \"" + std::string(kHeaderLine) + "\"");
        }
        RegistryValues* key = nullptr;
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            const std::string_view line = lines_[i];
            // Blank lines and ';' comments are skipped anywhere after the header.
            if (line.empty() || line[0] == ';') {
                continue;
            }
            if (line[0] == '[') {
                // A key named again reuses its entry, so its values merge, and a value named again
                // replaces the earlier one.
                key = &document_[ParseKeyLine(i, line)];
            } else if (key == nullptr) {
                Fail(i + 1, "a value comes before the first key");
            } else {
                // A continued hex list uses several lines; returning the last one lets the loop's
                // increment go to the first unread line.
                i = ParseValueLine(i, *key);
            }
        }
        return std::move(document_);
    }

  private:
    [[noreturn]] static void Fail(std::size_t lineNumber, const std::string& fault) {
        throw RegistryFileSyntaxError(lineNumber, fault);
    }

    void SplitLines(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Cutting trailing CR, spaces and tabs lets CRLF files and trailing blanks parse like
            // plain ones; a trailing backslash stays for hex continuation.
            while (!line.empty() &&
                   (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
                line.remove_suffix(1);
            }
            lines_.push_back(line);
            // npos means a last line without a newline, which consumes all that is left; a final
            // newline adds no empty line.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    }

    std::string ParseKeyLine(std::size_t index, std::string_view line) {
        if (line.back() != ']') {
            Fail(index + 1, "a key line does not end in ']'");
        }
        // The line begins with '[' and ends in ']', so "[]" gives an empty path that then fails
        // the prefix check.
        std::string_view path = line.substr(1, line.size() - 2);
        // The root matches in any case, so "hkey_local_machine\A" is accepted; only the part after
        // it is stored.
        if (!StartsWithNoCase(path, kRootPrefix)) {
            Fail(index + 1, "the key is not under HKEY_LOCAL_MACHINE");
        }
        path.remove_prefix(kRootPrefix.size());
        if (!IsWritableRegistryKeyPath(path)) {
            Fail(index + 1, "the key path is not valid");
        }
        return std::string(path);
    }

    static bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(text[i])) !=
                std::tolower(static_cast<unsigned char>(prefix[i]))) {
                return false;
            }
        }
        return true;
    }

    // Returns the index of the last line the value used (hex lists may go on over lines).
    std::size_t ParseValueLine(std::size_t index, RegistryValues& key) {
        std::string_view rest = lines_[index];
        std::string name;
        // '@' names the default value, kept under the empty name as in FormatValue.
        if (rest[0] == '@') {
            rest.remove_prefix(1);
        } else if (!ReadQuoted(rest, name)) {
            Fail(index + 1, "a value name is not a properly quoted string");
        }
        if (rest.empty() || rest[0] != '=') {
            Fail(index + 1, "'=' is missing after the value name");
        }
        rest.remove_prefix(1);
        RegistryValue value;
        const std::size_t last = ParseData(index, rest, value);
        key[name] = std::move(value);
        return last;
    }

    std::size_t ParseData(std::size_t index, std::string_view rest, RegistryValue& value) {
        // ReadQuoted advances rest past the closing quote, so anything left after it is an error;
        // the zero byte added matches what FormatValue strips.
        if (!rest.empty() && rest[0] == '"') {
            std::string text;
            if (!ReadQuoted(rest, text) || !rest.empty()) {
                Fail(index + 1, "a string value is not properly quoted");
            }
            value.type = RegistryType::String;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
            return index;
        }
        if (rest.substr(0, kDwordPrefix.size()) == kDwordPrefix) {
            rest.remove_prefix(kDwordPrefix.size());
            // One to eight digits are accepted: "dword:ff" gives the bytes ff 00 00 00.
            const std::optional<std::uint32_t> number = ReadHexNumber(rest, 2 * kDwordBytes);
            if (!number || !rest.empty()) {
                Fail(index + 1, "a dword value is not 1 to 8 hexadecimal digits");
            }
            value.type = RegistryType::Dword;
            for (std::size_t i = 0; i < kDwordBytes; ++i) {
                value.data.push_back(static_cast<std::uint8_t>(*number >> (8 * i)));
            }
            return index;
        }
        return ParseHexData(index, rest, value);
    }

    std::size_t ParseHexData(std::size_t index, std::string_view rest, RegistryValue& value) {
        value.type = RegistryType::Binary;
        if (rest.substr(0, kTypedHexPrefix.size()) == kTypedHexPrefix) {
            rest.remove_prefix(kTypedHexPrefix.size());
            // Any 32-bit type is taken, String and Dword included; its data are then kept as raw
            // bytes.
            const std::optional<std::uint32_t> type = ReadHexNumber(rest, kMaxTypeDigits);
            if (!type || rest.substr(0, 2) != "):") {
                Fail(index + 1, "a hex(type) prefix is not valid");
            }
            rest.remove_prefix(2);
            value.type = static_cast<RegistryType>(*type);
        } else if (rest.substr(0, kBinaryPrefix.size()) == kBinaryPrefix) {
            rest.remove_prefix(kBinaryPrefix.size());
        } else {
            Fail(index + 1, "the value is neither a string, a dword nor a hex list");
        }
        const std::size_t first = index;
        std::string list(rest);
        // Each trailing backslash joins the next line with its leading blanks removed; a backslash
        // on the last line of the file fails, reported at the value's first line.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (++index >= lines_.size()) {
                Fail(first + 1, "a hex list goes on past the end of the file");
            }
            const std::string_view next = lines_[index];
            // A blank line gives npos, clamped to the size so substr returns empty instead of
            // throwing.
            list += next.substr(std::min(next.find_first_not_of(" \t"), next.size()));
        }
        if (!ReadHexList(list, value.data)) {
            Fail(first + 1, "a hex list is not comma-separated pairs of hexadecimal digits");
        }
        return index;
    }

    // On success rest is moved past the closing quote and out holds the unescaped text; a control
    // byte, an unknown escape or no closing quote fails.
    static bool ReadQuoted(std::string_view& rest, std::string& out) {
        if (rest.empty() || rest[0] != '"') {
            return false;
        }
        for (std::size_t i = 1; i < rest.size(); ++i) {
            char c = rest[i];
            if (c == '"') {
                rest.remove_prefix(i + 1);
                return true;
            }
            if (c == '\\') {
                if (++i == rest.size() || (rest[i] != '\\' && rest[i] != '"')) {
                    return false;
                }
                c = rest[i];
            } else if (IsControlByte(static_cast<unsigned char>(c))) {
                return false;
            }
            out += c;
        }
        return false;
    }

    static int HexDigitValue(char c) {
        // Digits match in either case: 'A' and 'a' both give 10.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int digit = 0; digit < 16; ++digit) {
            if (kHexDigits[digit] == lower) {
                return digit;
            }
        }
        return -1;
    }

    static std::optional<std::uint32_t> ReadHexNumber(std::string_view& rest,
                                                      std::size_t maxDigits) {
        std::uint32_t number = 0;
        std::size_t digits = 0;
        // All digits are counted before the limit is checked, so a ninth digit fails the whole
        // number rather than staying in rest.
        while (digits < rest.size() && HexDigitValue(rest[digits]) >= 0) {
            number = number << 4 | static_cast<std::uint32_t>(HexDigitValue(rest[digits]));
            ++digits;
        }
        if (digits == 0 || digits > maxDigits) {
            return std::nullopt;
        }
        rest.remove_prefix(digits);
        return number;
    }

    // An empty list gives no bytes, so "hex:" alone is empty binary data; blanks around items are
    // allowed.
    static bool ReadHexList(std::string_view list, std::vector<std::uint8_t>& bytes) {
        while (!list.empty()) {
            const std::size_t end = list.find(',');
            std::string_view item = list.substr(0, end);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
                item.remove_prefix(1);
            }
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
                item.remove_suffix(1);
            }
            if (item.size() != 2 || HexDigitValue(item[0]) < 0 || HexDigitValue(item[1]) < 0) {
                return false;
            }
            bytes.push_back(
                static_cast<std::uint8_t>(HexDigitValue(item[0]) << 4 | HexDigitValue(item[1])));
            if (end == std::string_view::npos) {
                break;
            }
            list.remove_prefix(end + 1);
            // A comma with nothing after it fails.
            if (list.empty()) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::string_view> lines_;
    RegistryDocument document_;
};

}  // namespace

bool IsWritableRegistryName(std::string_view name) {
    return !HasControlBytes(name);
}

bool IsWritableRegistryKeyPath(std::string_view path) {
    // Paths are backslash-separated key names with no empty part: "A\B" passes, "A\", "\A" and
    // "A\\B" fail.
    if (path.empty() || path.front() == '\\' || path.back() == '\\' ||
        path.find("\\\\") != std::string_view::npos) {
        return false;
    }
    return !HasControlBytes(path);
}

std::string FormatRegistryFile(const RegistryDocument& document) {
    // The header and a blank line, then each key's line, its values and a blank line, in the
    // document's iteration order.
    std::string text = std::string(kHeaderLine) + "\n\n";
    for (const auto& [path, values] : document) {
        // Paths are kept without the root, which is added here and taken off by ParseKeyLine.
        text += "[" + std::string(kRootPrefix) + path + "]\n";
        for (const auto& [name, value] : values) {
            text += FormatValue(name, value);
        }
        text += '\n';
    }
    return text;
}

RegistryDocument ParseRegistryFile(std::string_view text) {
    return Parser(text).Parse();
}

}  // namespace lumafort
