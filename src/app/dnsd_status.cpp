// lumafort-dnsd --status.
#include "app/dnsd_status.h"

#include "app/console_view.h"

namespace lumafort {

namespace {

// A JSON text of an ASCII or UTF-8 line (the verdict's line, a path).
std::string JsonText(const std::string& text) {
    // Only the quote and the backslash are escaped. Control bytes become spaces, and bytes from
    // 0x80 up pass unchanged, so UTF-8 stays whole. For example, a"b followed by a line feed gives
    // "a\"b ".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Starts with a comma, so the same fields can follow either the record's own fields or "state":
// null. An empty path gives record_path null.
std::string VerdictFields(const StatusVerdict& verdict, const std::string& path) {
    const std::string line = PrintableText(verdict.line, true);
    return std::string(", \"verdict\": ") + JsonText(VerdictCodeText(verdict.code)) +
           ", \"exit_code\": " + std::to_string(static_cast<int>(verdict.code)) +
           ", \"line\": " + JsonText(line) +
           ", \"record_path\": " + (path.empty() ? std::string("null") : JsonText(path));
}

}  // namespace

int ReportStatus(std::FILE* out, const FoundStateRecord& found, bool json,
                 const VerdictContext& context, const std::string& historyHint) {
    std::optional<StateRecord> record;
    StatusVerdict verdict;
    if (!found.found) {
        verdict = JudgeStateRecord(std::nullopt, context);
    } else {
        StateRecord read;
        std::string problem = found.readProblem;
        // A read problem skips parsing. Either problem, prefixed with the path, becomes the
        // unreadable-record verdict, and `record` stays empty, so the JSON output gets "state":
        // null.
        if (problem.empty() && ParseStateRecord(found.text, read, problem)) {
            record = read;
            verdict = JudgeStateRecord(record, context);
        } else {
            verdict = UnreadableRecordVerdict(found.path + ": " + problem);
        }
    }
    if (json) {
        if (record) {
            std::fputs(StateRecordJson(*record, VerdictFields(verdict, found.path)).c_str(), out);
        } else {
            std::fprintf(out, "{\"state\": null%s}\n", VerdictFields(verdict, found.path).c_str());
        }
    } else {
        std::fprintf(out, "%s\n", PrintableText(verdict.line, true).c_str());
        // The hint appears only in text mode and only for a verdict other than OK.
        if (verdict.code != VerdictCode::Ok && !historyHint.empty()) {
            std::fprintf(out, "%s\n", historyHint.c_str());
        }
    }
    std::fflush(out);
    // The exit code is the verdict code's numeric value.
    return static_cast<int>(verdict.code);
}

}  // namespace lumafort
