// Verify-and-install cost of the self-update facility against the plain
// tools: `minisign -V` plus a copy of the same file. Not a test: it prints
// wall time and peak memory (the child's maximum resident set) for packages
// of 8 and 64 MiB, so that memory can be seen to stay flat.
//
//   cmake -S . -B build-bench -G Ninja -DCORVELLA_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target self_update_benchmark self_update_probe
//   build-bench/tests/component/framework/self_update/self_update_benchmark
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "process_runner.hpp"
#include "release_fixtures.hpp"
#include "tls_test_server.hpp"

extern char** environ;

namespace corvella_shell::framework::testing_support {
namespace {

const std::filesystem::path TEST_KEYS = CORVELLA_TEST_KEYS;
constexpr int RUNS = 5;

struct Measure {
    double seconds = 0;
    long peak_kib = 0;
};

// Runs `argv` to its end; its wall time and its peak resident set. The
// peak comes from GNU time, which starts the program from its own small
// process: a child spawned straight from this one would be charged with the
// pages of the packages held here.
Measure run_measured(const std::vector<std::string>& command) {
    const std::filesystem::path peak_file =
        std::filesystem::temp_directory_path() / ("corvella-peak-" + std::to_string(getpid()));
    std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", peak_file.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<char*> raw;
    for (const std::string& argument : argv) {
        raw.push_back(const_cast<char*>(argument.c_str()));
    }
    raw.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, raw[0], &quiet, nullptr, raw.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command[0] + " failed");
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return {elapsed.count(), std::stol(read_bytes(peak_file))};
}

Measure median(std::vector<Measure> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

void benchmark(std::size_t mebibytes) {
    TempFolder work;
    const auto certificate = self_signed_certificate(work.path(), "server", "localhost");
    TlsTestServer server(certificate.first, certificate.second);
    const std::string package =
        make_tar_gz({file_entry("corvella", program_printing("new", mebibytes << 20))});
    const std::filesystem::path package_file = work.path() / "package.tar.gz";
    write_bytes(package_file, package);
    const std::string signature =
        minisign_signature(package, TEST_KEYS / "minisign.key", release_comment("1.1.0"));
    write_bytes(work.path() / "package.tar.gz.minisig", signature);
    serve_release(server, "1.1.0", package, signature);

    const std::filesystem::path executable = work.path() / "corvella";
    std::vector<Measure> facility;
    std::vector<Measure> tools;
    for (int run = 0; run < RUNS; ++run) {
        write_bytes(executable, "#!/bin/sh\n");
        chmod(executable.c_str(), 0755);
        facility.push_back(run_measured({CORVELLA_SELF_UPDATE_PROBE, server.url("/latest.json"),
                                         certificate.first.string(), executable.string()}));
        const Measure verify =
            run_measured({"minisign", "-V", "-q", "-p", (TEST_KEYS / "minisign.pub").string(), "-m",
                          package_file.string()});
        const Measure copy =
            run_measured({"cp", package_file.string(), (work.path() / "copy").string()});
        tools.push_back({verify.seconds + copy.seconds, std::max(verify.peak_kib, copy.peak_kib)});
    }
    const Measure ours = median(facility);
    const Measure theirs = median(tools);
    std::printf(
        "%3zu MiB  facility (HTTPS download, verify, unpack, install): %6.3f s  %7ld KiB peak\n",
        mebibytes, ours.seconds, ours.peak_kib);
    std::printf(
        "%3zu MiB  minisign -V + cp:                                  %6.3f s  %7ld KiB peak\n",
        mebibytes, theirs.seconds, theirs.peak_kib);
}

}  // namespace
}  // namespace corvella_shell::framework::testing_support

int main() {
    for (const std::size_t mebibytes : {std::size_t{8}, std::size_t{64}}) {
        corvella_shell::framework::testing_support::benchmark(mebibytes);
    }
}
