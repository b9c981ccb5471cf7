// Cost of testing the console pattern against addresses of growing length:
// a typical console address, then 1 KB, 100 KB and 1 MB ones. Matching runs
// on RE2, so the time per byte must stay flat as the address grows.
//
//   cmake -S . -B build-bench -G Ninja -DCORVELLA_BENCHMARKS=ON
//   cmake --build build-bench --target urlpattern_benchmark
//   build-bench/tests/unit/urlpattern/urlpattern_benchmark

#include <benchmark/benchmark.h>

#include <string>

#include "url/pattern/console_pattern.hpp"
#include "url/url.hpp"

namespace {

using corvella_shell::url::pattern::compile_console_pattern;
using corvella_shell::url::pattern::ConsolePattern;

const ConsolePattern& console() {
    static const ConsolePattern pattern =
        *compile_console_pattern("https://corvella.example.com/*");
    return pattern;
}

// A console address of about `length` bytes: path segments, then a query
// and a fragment that each take a share of the length.
std::string address_of_length(std::size_t length) {
    std::string address = "https://corvella.example.com/app/orders/";
    while (address.size() < length * 6 / 10)
        address += "segment-0123/";
    address += "?filter=";
    while (address.size() < length * 9 / 10)
        address += "status:open,";
    address += "#row-";
    while (address.size() < length)
        address += "7";
    return address;
}

const std::string kTypical = "https://corvella.example.com/app/orders/2024?page=2#details";

std::string address_for(std::int64_t length) {
    return length == 0 ? kTypical : address_of_length(static_cast<std::size_t>(length));
}

// Parsing plus matching, as the command bridge does for a page address.
void BM_ConsolePatternParseAndTest(benchmark::State& state) {
    const std::string address = address_for(state.range(0));
    for (auto _ : state) {
        auto result = console().pattern.test(address);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(address.size()));
}

// Matching alone, on an address already parsed.
void BM_ConsolePatternTestParsed(benchmark::State& state) {
    const auto url = corvella_shell::url::parse(address_for(state.range(0)));
    for (auto _ : state) {
        bool result = console().pattern.test(*url);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(url->href().size()));
}

// Matching with the groups extracted (the slower RE2 path).
void BM_ConsolePatternExec(benchmark::State& state) {
    const std::string address = address_for(state.range(0));
    for (auto _ : state) {
        auto result = console().pattern.exec(address);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(address.size()));
}

// 0 stands for the typical address.
#define CORVELLA_ADDRESS_SIZES Arg(0)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)
BENCHMARK(BM_ConsolePatternParseAndTest)->CORVELLA_ADDRESS_SIZES;
BENCHMARK(BM_ConsolePatternTestParsed)->CORVELLA_ADDRESS_SIZES;
BENCHMARK(BM_ConsolePatternExec)->CORVELLA_ADDRESS_SIZES;

}  // namespace

BENCHMARK_MAIN();
