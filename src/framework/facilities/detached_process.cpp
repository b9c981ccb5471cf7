/*
 * Starts a helper program through posix_spawnp with the caller's argument list and the current
 * environment, and returns without waiting for it. The child's process id is handed to a detached
 * thread that blocks in waitpid until the child ends, so the caller never has to collect it.
 */
#include "framework/facilities/detached_process.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// The current environment, passed unchanged to the child.
extern char** environ;

namespace corvella_shell::framework::facilities {
namespace {

void reap_when_done(pid_t child) {
    std::thread([child] {
        int status = 0;
        // Retries only a wait interrupted by a signal; the child's exit or any other failure ends
        // the thread, and the exit status is dropped.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return fail("nothing to start");
    }
    std::vector<char*> raw;
    raw.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        // posix_spawnp takes non-const pointers but does not modify the strings; the pointers stay
        // valid because argv outlives the call.
        raw.push_back(const_cast<char*>(argument.c_str()));
    }
    raw.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns its error number instead of setting errno, which is why strerror is
    // given the result.
    const int result = posix_spawnp(&child, raw[0], nullptr, nullptr, raw.data(), environ);
    if (result != 0) {
        return fail(fmt::format("cannot start {}: {}", argv[0], std::strerror(result)));
    }
    reap_when_done(child);
    return {};
}

}  // namespace corvella_shell::framework::facilities
