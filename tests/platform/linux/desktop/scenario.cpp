// The scenario file's reading and its normalised messages.
#include "scenario.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumafort::test {

namespace {
// NormaliseTimeStamp cuts at whichever of these markers comes earliest in the message, not at the
// first one in this list.
constexpr const char* kTimeStampMarkers[] = {"at: ", "Time: "};
constexpr const char* kNormalisedTimeStamp = "<time>";
}  // namespace

std::vector<ScenarioLine> ReadScenario(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::vector<ScenarioLine> lines;
    std::string text;
    // number counts every line read, including the skipped comments and blanks, so each
    // ScenarioLine keeps its line number in the file.
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.empty() || text[0] == '#') {
            continue;
        }
        // Only the first blank splits the line: "message a b" gives the verb "message" and the
        // rest "a b". A line without a blank is a verb with an empty rest.
        const std::size_t blank = text.find(' ');
        ScenarioLine line;
        line.number = number;
        line.verb = text.substr(0, blank);
        line.rest = blank == std::string::npos ? "" : text.substr(blank + 1);
        lines.push_back(line);
    }
    return lines;
}

std::string UnescapeText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only "\n" and "\\" are escapes. Any other backslash, including one at the very end, is
        // copied as it stands, so "\t" stays a backslash and a t.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string NormaliseTimeStamp(const std::string& message) {
    std::size_t first = std::string::npos;
    std::size_t end = 0;
    for (const char* marker : kTimeStampMarkers) {
        const std::size_t at = message.find(marker);
        // A missing marker gives npos, which is never below first, so it cannot win. For "Time: 9
        // at: 10", "Time: " at 0 wins and the result is "Time: <time>".
        if (at < first) {
            first = at;
            end = at + std::string(marker).size();
        }
    }
    return first == std::string::npos ? message : message.substr(0, end) + kNormalisedTimeStamp;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    // operator>> skips any run of white space, so doubled blanks or tabs yield no empty words.
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace lumafort::test
