// Speed of wrapping long status messages: every growing line is measured whole, as a font with
// kerning needs, so the cost per character grows with the line's length, not the message's.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ui/status_log.h"
#include "ui/status_wrap.h"

namespace lumafort {
namespace {

// Sums a width per character over the whole line, like a text extent call does.
int SummedWidth(std::string_view text) {
    int width = 0;
    for (char c : text) {
        width += c == ' ' ? 3 : 6;
    }
    return width;
}

std::string Words(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += "registered address changed ";
    }
    text.resize(bytes);
    return text;
}

void BM_WrapWords(benchmark::State& state) {
    const std::string message = Words(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(WrapStatusMessage(message, kStatusLineWidthPx, SummedWidth));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapWords)->Arg(1 << 10)->Arg(8 << 10)->Arg(64 << 10);

void BM_WrapWithoutBlanks(benchmark::State& state) {
    const std::string message(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(WrapStatusMessage(message, kStatusLineWidthPx, SummedWidth));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapWithoutBlanks)->Arg(8 << 10)->Arg(64 << 10);

}  // namespace
}  // namespace lumafort
