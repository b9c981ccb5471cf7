// Parsing cost against input length: a typical console address, then 1 KB,
// 100 KB and 1 MB addresses with a long path, a long query, many dot
// segments, or a long host. Bytes per second should stay flat as
// the length grows (linear cost).

#include <benchmark/benchmark.h>

#include <string>

#include "url/url.hpp"

namespace {

using corvella_shell::url::parse;

constexpr const char* kConsoleAddress =
    "https://corvella.example.com/console/orders?status=open&page=2#row-17";

void run(benchmark::State& state, const std::string& input) {
    for (auto _ : state) {
        auto url = parse(input);
        benchmark::DoNotOptimize(url);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

std::string repeat_to(std::string_view unit, std::size_t length) {
    std::string out;
    while (out.size() < length) {
        out += unit;
    }
    out.resize(length);
    return out;
}

void BM_ConsoleAddress(benchmark::State& state) {
    run(state, kConsoleAddress);
}

void BM_LongPath(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    run(state, "https://corvella.example.com/" + repeat_to("segment/%41 b/", length));
}

void BM_LongQuery(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    run(state, "https://corvella.example.com/x?" + repeat_to("key=value&\xC3\xA9=' ", length));
}

void BM_DotSegments(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    run(state, "https://corvella.example.com/" + repeat_to("a/../b/./%2e%2E/", length));
}

// Labels of 40 CJK characters (three bytes each), as real names have.
std::string non_ascii_host(std::size_t length) {
    std::string host;
    while (host.size() < length) {
        host += repeat_to("\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89", 120) + ".";
    }
    return host;
}

void BM_LongAsciiHost(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    run(state, "https://" + repeat_to("Label-123.", length) + "example/");
}

// Up to the 4 KB that IDNA processing accepts.
void BM_NonAsciiHost(benchmark::State& state) {
    run(state, "https://" + non_ascii_host(static_cast<std::size_t>(state.range(0))) + "example/");
}

// Longer international hosts are refused before IDNA processing.
void BM_OversizedNonAsciiHost(benchmark::State& state) {
    run(state, "https://" + non_ascii_host(static_cast<std::size_t>(state.range(0))) + "example/");
}

}  // namespace

BENCHMARK(BM_ConsoleAddress);
BENCHMARK(BM_LongPath)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(BM_LongQuery)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(BM_DotSegments)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(BM_LongAsciiHost)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(BM_NonAsciiHost)->Arg(1 << 10)->Arg(4000);
BENCHMARK(BM_OversizedNonAsciiHost)->Arg(100 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();
