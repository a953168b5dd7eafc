// The state record's reader, which --status runs on a file anyone may have written. Properties:
// - any bytes either read as a record or are refused with a reason, never a crash or a hang;
// - a record that reads is written back to a text that reads to the same record, and that text
//   is a fixed point (write, read, write gives the same text);
// - the verdict on it is one line of the monitoring convention, whatever its texts hold.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "ui/state_record.h"
#include "ui/status_verdict.h"

namespace lumafort {
namespace {

void CheckVerdict(const StateRecord& record) {
    VerdictContext context;
    context.now = 1797163260;
    context.writerAlive = [](std::int64_t pid) { return pid % 2 == 0; };
    context.localTime = [](std::int64_t) { return LocalTime{}; };
    const StatusVerdict verdict = JudgeStateRecord(record, context);
    FUZZ_CHECK(verdict.line.rfind("LUMAFORT DNS ", 0) == 0);
    FUZZ_CHECK(verdict.line.find('\n') == std::string::npos);
    FUZZ_CHECK(verdict.line.find('|') == verdict.line.rfind('|'));
    FUZZ_CHECK(static_cast<int>(verdict.code) >= 0 && static_cast<int>(verdict.code) <= 3);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StateRecord record;
    std::string problem;
    if (!ParseStateRecord(text, record, problem)) {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    const std::string written = StateRecordJson(record);
    StateRecord again;
    FUZZ_CHECK(ParseStateRecord(written, again, problem));
    FUZZ_CHECK(StateRecordJson(again) == written);
    CheckVerdict(record);
    return 0;
}
