// Installs the update that a manifest offers over an executable of the
// caller's choice: the process that the kill test stops at random moments.
//
//   self_update_probe <manifest url> <CA file> <executable>
//
// Prints the outcome; exits 0 once the update is installed.
#include <cstdio>
#include <cstdlib>

#include "framework/self_update/updater.hpp"
#include "release_fixtures.hpp"
#include "update_flow.hpp"

using namespace corvella_shell;
using namespace corvella_shell::framework;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: self_update_probe <manifest url> <CA file> <executable>\n", stderr);
        return 2;
    }
    const std::filesystem::path keys = CORVELLA_TEST_KEYS;
    Result<self_update::MinisignPublicKey> key =
        self_update::parse_public_key_file(testing_support::read_bytes(keys / "minisign.pub"));
    if (!key) {
        std::fputs("the test key cannot be read\n", stderr);
        return 2;
    }
    const self_update::UpdaterSettings settings{.endpoints = {argv[1]}, .public_key = *key};
    self_update::UpdaterOptions options;
    options.ca_file = argv[2];
    options.executable = argv[3];
    Result<std::unique_ptr<UpdateChecker>> checker =
        self_update::make_update_checker(settings, "1.0.9", options);
    if (!checker) {
        std::fprintf(stderr, "%s\n", checker.error().display().c_str());
        return 2;
    }
    const std::string outcome = testing_support::check_and_install(*std::move(checker));
    std::printf("%s\n", outcome.c_str());
    // As the program does: no static clean-up at the end.
    std::fflush(stdout);
    std::_Exit(outcome.starts_with("installed") ? 0 : 1);
}
