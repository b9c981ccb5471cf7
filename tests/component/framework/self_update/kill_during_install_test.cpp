// Killing the installing process at any moment leaves a program that runs:
// the old one or the new one, never a broken one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <random>

#include "framework/self_update/manifest.hpp"
#include "process_runner.hpp"
#include "release_fixtures.hpp"
#include "tls_test_server.hpp"

namespace corvella_shell::framework::self_update {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Folder of the test keys, given by a build-time macro.
const std::filesystem::path TEST_KEYS = CORVELLA_TEST_KEYS;
// Number of installs killed at random moments.
constexpr int KILLS = 50;
// 16 MiB of padding makes the new program large, so an install takes long enough for random kills
// to fall inside it.
constexpr std::size_t PROGRAM_PADDING = std::size_t{16} << 20;

// What the executable prints when run, or "" when it does not run.
std::string run_program(const std::filesystem::path& executable) {
    // Built piece by piece: g++ 12 at -O3 wrongly reports -Wrestrict for a
    // literal added in front of a temporary string (GCC bug 105651).
    std::string command = "'";
    command += executable.string();
    command += "' 2>/dev/null";
    // Runs the program through the shell with its path in single quotes and stderr dropped.
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return "";
    }
    std::array<char, 64> line{};
    // Keeps only the first line, at most 63 characters. A program that does not run prints nothing
    // and gives "".
    std::string text = std::fgets(line.data(), line.size(), output) != nullptr ? line.data() : "";
    pclose(output);
    return text;
}

TEST(KillDuringInstallTest, EveryKillLeavesTheOldOrTheNewProgram) {
    TempFolder work;
    // The probe is given this certificate so that it trusts the local TLS server.
    const auto certificate = self_signed_certificate(work.path(), "server", "localhost");
    TlsTestServer server(certificate.first, certificate.second);
    const std::string package =
        make_tar_gz({file_entry("corvella", program_printing("new", PROGRAM_PADDING))});
    const std::string signature =
        minisign_signature(package, TEST_KEYS / "minisign.key", release_comment("1.1.0"));
    serve_release(server, "1.1.0", package, signature);

    const std::filesystem::path folder = work.path() / "app";
    std::filesystem::create_directory(folder);
    const std::filesystem::path executable = folder / "corvella";
    const std::string old_program = program_printing("old");
    // Every install starts from the old program, made executable, and runs the probe against the
    // served manifest and this executable.
    const auto start_install = [&] {
        write_bytes(executable, old_program);
        chmod(executable.c_str(), 0755);
        return start_process({.argv = {CORVELLA_SELF_UPDATE_PROBE, server.url("/latest.json"),
                                       certificate.first.string(), executable.string()},
                              .env = {},
                              .cwd = std::nullopt});
    };

    const auto started = std::chrono::steady_clock::now();
    // A first, undisturbed install must succeed. Its duration bounds the kill delays below.
    ASSERT_EQ(wait_for_exit(start_install(), 60s), 0);
    const auto full_install = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(run_program(executable), "new\n");

    // A fixed seed, so the kill moments repeat from run to run.
    std::mt19937 moments(2024);
    std::uniform_int_distribution<long> delay_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(full_install).count() * 6 / 5);
    std::map<std::string, int> outcomes;
    for (int kill = 0; kill < KILLS; ++kill) {
        const pid_t installer = start_install();
        ASSERT_GT(installer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(moments)));
        stop_process(installer);
        const std::string printed = run_program(executable);
        ASSERT_TRUE(printed == "old\n" || printed == "new\n")
            << "kill " << kill << " left a program that prints \"" << printed << "\"";
        ++outcomes[printed];
    }
    // Printed rather than asserted, since the split between old and new depends on timing.
    std::printf("after %d kills: %d old, %d new\n", KILLS, outcomes["old\n"], outcomes["new\n"]);
}

}  // namespace
}  // namespace corvella_shell::framework::self_update
