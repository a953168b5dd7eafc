// The settings file's text format. Three properties:
// - Anything the reader accepts, the writer writes so that it reads back the same, and the text
//   written is a fixed point (write, read, write gives the same text).
// - A document of writable names and any types and bytes reads back exactly as written.
// - Damage. The format has no checksum: the atomic replacement of the file is what keeps it
//   whole, so a damaged file may still read. What the format does promise is that damage stays
//   on the line it hits:
//   - a written file cut at any byte either fails to read or reads to the original's keys and
//     values except at most one, the one whose line the cut fell in (a shorter hex list or
//     dword, or a key named by a prefix of a path holding "]"); a quoted string never reads
//     altered, and a cut at a line boundary loses values but alters none;
//   - one byte of a written one-key file changed either fails to read or reads to one key whose
//     values are the original's with at most two of them missing or altered and at most one
//     that the original did not have (the changed line, or two lines the change joined).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/linux/registry_file_format.h"

namespace lumafort {
namespace {

std::optional<RegistryDocument> Parsed(std::string_view text) {
    try {
        return ParseRegistryFile(text);
    } catch (const RegistryFileSyntaxError& fault) {
        FUZZ_CHECK(fault.line >= 1);
        return std::nullopt;
    }
}

void CheckWrittenBack(const RegistryDocument& document) {
    const std::string text = FormatRegistryFile(document);
    const std::optional<RegistryDocument> again = Parsed(text);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == document);
    FUZZ_CHECK(FormatRegistryFile(*again) == text);
}

std::string NameFrom(FuzzedDataProvider& input, bool path) {
    std::string name = input.ConsumeRandomLengthString(24);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || (path && c == '\\')) {
            c = 'x';
        }
    }
    if (path && name.empty()) {
        name = "k";
    }
    return name;
}

RegistryValue ValueFrom(FuzzedDataProvider& input) {
    static constexpr std::uint32_t kTypes[] = {0, 1, 2, 3, 4, 5, 7, 11, 0xffffffff};
    RegistryValue value;
    value.type =
        static_cast<RegistryType>(input.ConsumeBool() ? input.PickValueInArray(kTypes)
                                                      : input.ConsumeIntegral<std::uint32_t>());
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 80);
    value.data = input.ConsumeBytes<std::uint8_t>(length);
    // Text values mostly as the settings write them: printable bytes and one closing zero.
    if (value.type == RegistryType::String && input.ConsumeBool()) {
        for (std::uint8_t& byte : value.data) {
            byte = byte < 0x20 || byte == 0x7f ? 'a' : byte;
        }
        value.data.push_back(0);
    }
    return value;
}

RegistryDocument DocumentFrom(FuzzedDataProvider& input, std::size_t maxKeys) {
    RegistryDocument document;
    const std::size_t keys = input.ConsumeIntegralInRange<std::size_t>(1, maxKeys);
    for (std::size_t k = 0; k < keys; ++k) {
        std::string path = NameFrom(input, true);
        for (int depth = input.ConsumeIntegralInRange(0, 3); depth > 0; --depth) {
            path += "\\" + NameFrom(input, true);
        }
        RegistryValues& values = document[path];
        const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 6);
        for (std::size_t v = 0; v < count; ++v) {
            values[NameFrom(input, false)] = ValueFrom(input);
        }
    }
    return document;
}

// A text value that the file holds as "text" (ending in its only zero byte, no control bytes),
// not as a hex list.
bool IsWrittenQuoted(const RegistryValue& value) {
    const std::vector<std::uint8_t>& data = value.data;
    if (value.type != RegistryType::String || data.empty() || data.back() != 0) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] < 0x20 || data[i] == 0x7f) {
            return false;
        }
    }
    return true;
}

// How many keys and values of `damaged` are not in `original` exactly; `quotedAltered` is set
// when one of them is a value that the original held as a quoted string.
std::size_t CountStrangers(const RegistryDocument& original, const RegistryDocument& damaged,
                           bool& quotedAltered) {
    std::size_t strangers = 0;
    for (const auto& [key, values] : damaged) {
        const auto originalKey = original.find(key);
        const bool keyKnown = originalKey != original.end() && originalKey->first == key;
        if (values.empty()) {
            strangers += keyKnown ? 0 : 1;
            continue;
        }
        for (const auto& [name, value] : values) {
            const RegistryValue* before = nullptr;
            if (keyKnown) {
                const auto found = originalKey->second.find(name);
                if (found != originalKey->second.end() && found->first == name) {
                    before = &found->second;
                }
            }
            if (before == nullptr || *before != value) {
                ++strangers;
                const bool wasQuoted = before != nullptr && IsWrittenQuoted(*before);
                quotedAltered = quotedAltered || wasQuoted;
            }
        }
    }
    return strangers;
}

void CheckCut(const RegistryDocument& original, const std::string& text, std::size_t cut) {
    const std::optional<RegistryDocument> damaged = Parsed(std::string_view(text).substr(0, cut));
    if (!damaged) {
        return;
    }
    CheckWrittenBack(*damaged);
    bool quotedAltered = false;
    const std::size_t strangers = CountStrangers(original, *damaged, quotedAltered);
    FUZZ_CHECK(strangers <= 1);
    FUZZ_CHECK(!quotedAltered);
    if (cut == 0 || text[cut - 1] == '\n') {
        FUZZ_CHECK(strangers == 0);
    }
}

void CheckChangedByte(const RegistryDocument& original, std::string text, std::size_t at,
                      char byte) {
    text[at] = byte;
    const std::optional<RegistryDocument> damaged = Parsed(text);
    if (!damaged) {
        return;
    }
    CheckWrittenBack(*damaged);
    FUZZ_CHECK(damaged->size() <= 1);
    const RegistryValues& before = original.begin()->second;
    if (damaged->empty()) {
        FUZZ_CHECK(before.empty());
        return;
    }
    // Compared by value name: the change may have renamed the key itself.
    const RegistryValues& after = damaged->begin()->second;
    std::size_t kept = 0;
    for (const auto& [name, value] : before) {
        const auto found = after.find(name);
        kept += found != after.end() && found->first == name && found->second == value;
    }
    FUZZ_CHECK(kept + 2 >= before.size());
    FUZZ_CHECK(after.size() <= kept + 1);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            // Any text: what reads is written back without loss.
            const std::string text = input.ConsumeRemainingBytesAsString();
            if (const std::optional<RegistryDocument> document = Parsed(text)) {
                CheckWrittenBack(*document);
            }
            break;
        }
        case 1: {
            const RegistryDocument document = DocumentFrom(input, 4);
            CheckWrittenBack(document);
            const std::string text = FormatRegistryFile(document);
            CheckCut(document, text, input.ConsumeIntegralInRange<std::size_t>(0, text.size()));
            break;
        }
        default: {
            const RegistryDocument document = DocumentFrom(input, 1);
            const std::string text = FormatRegistryFile(document);
            const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
            CheckChangedByte(document, text, at, input.ConsumeIntegral<char>());
            break;
        }
    }
    return 0;
}
