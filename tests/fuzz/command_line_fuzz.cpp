// The command-line scan: hidden exactly when some parameter is "h" or "H" after its first "/",
// or after its first "-" when it has no "/"; the order of the parameters does not matter.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "ui/command_line.h"

namespace {

// The parameter ends in "/h" or "/H" and that "/" is its only one; or it has no "/" and ends in
// "-h" or "-H" with that "-" its only one.
bool IsSwitch(const std::string& parameter) {
    const std::size_t n = parameter.size();
    if (n < 2 || (parameter[n - 1] != 'h' && parameter[n - 1] != 'H')) {
        return false;
    }
    const char mark = parameter[n - 2];
    if (mark == '/') {
        return parameter.find('/') == n - 2;
    }
    return mark == '-' && parameter.find('/') == std::string::npos && parameter.find('-') == n - 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parameters separated by zero bytes, as the program receives them.
    std::vector<std::string> parameters(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            parameters.emplace_back();
        } else {
            parameters.back() += static_cast<char>(data[i]);
        }
    }
    const bool hidden = lumafort::ScanStartHidden(parameters);
    FUZZ_CHECK(hidden == std::any_of(parameters.begin(), parameters.end(), IsSwitch));
    std::reverse(parameters.begin(), parameters.end());
    FUZZ_CHECK(lumafort::ScanStartHidden(parameters) == hidden);
    return 0;
}
