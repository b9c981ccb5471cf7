/*
 * Spawns a program found on PATH with the current environment, then reaps it on a detached thread.
 */
#include "lib/child_process.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvella_shell {

Status start_detached(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(error). argv
    // points into the caller's strings, which outlive this call.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        return fail("cannot start " + program + ": " + std::strerror(error));
    }
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace corvella_shell
