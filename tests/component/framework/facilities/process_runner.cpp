/*
 * Implements the process test helpers with POSIX calls: temporary folders from mkdtemp, children
 * started by posix_spawn under an edited copy of this process's environment, exit polling through
 * waitpid, and environment overrides undone by a destructor.
 */
#include "process_runner.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace corvella_shell::framework::testing_support {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvella-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

pid_t start_process(const ProcessOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        // A later duplicate name in environ overwrites an earlier one, and an entry without '='
        // becomes a name with an empty value.
        variables[text.substr(0, equals)] =
            equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.env) {
        if (value) {
            variables[name] = *value;
        } else {
            // A nullopt override removes the variable, so the child does not inherit it.
            variables.erase(name);
        }
    }
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : variables) {
        env_texts.push_back(name + "=" + value);
    }
    std::vector<char*> env;
    for (std::string& text : env_texts) {
        // Pointers into env_texts stay valid because that vector is not resized after this loop.
        env.push_back(text.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> argv_texts = options.argv;
    std::vector<char*> argv;
    for (std::string& text : argv_texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.cwd) {
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd->c_str());
    }
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the executable.
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    std::optional<int> code;
    eventually(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) {
                return false;
            }
            // A process ended by a signal reports 128 plus the signal number, so SIGKILL gives
            // 137.
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        limit);
    return code;
}

void stop_process(pid_t pid) {
    // The pid > 0 check keeps -1 from a failed start, and 0, away from kill, where they would
    // address groups of processes. Only a delivered signal is followed by the blocking reap.
    if (pid > 0 && kill(pid, SIGKILL) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // The earlier value is kept only if the variable was set, so the destructor unsets a variable
    // that was absent before.
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace corvella_shell::framework::testing_support
