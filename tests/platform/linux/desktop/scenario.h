// Reading the window scenarios of tests/scenarios: one step or expectation a line (the format is
// described in tests/scenarios/README.md).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumafort::test {

struct ScenarioLine {
    int number = 0;    // in the file, from 1
    std::string verb;  // "click", "message", ...
    std::string rest;  // the arguments, the rest of the line after one blank
};

// The lines of a scenario without comments and blank lines. Throws std::runtime_error when the
// file cannot be read.
std::vector<ScenarioLine> ReadScenario(const std::filesystem::path& file);

// "\n" for a line break and "\\" for a backslash.
std::string UnescapeText(const std::string& text);

// The message with everything after its first "at: " or "Time: " replaced by "<time>".
std::string NormaliseTimeStamp(const std::string& message);

// "a b c" split at blanks.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace lumafort::test
