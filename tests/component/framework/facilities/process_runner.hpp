#pragma once
// Helpers for tests that start real processes and use real folders.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell::framework::testing_support {

// A fresh folder under the system's temporary folder, removed when dropped.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct ProcessOptions {
    std::vector<std::string> argv;
    // Variables to set (empty value: unset) on top of this process's own.
    std::map<std::string, std::optional<std::string>> env;
    std::optional<std::filesystem::path> cwd;
};

// Starts a process; -1 when it cannot be started.
pid_t start_process(const ProcessOptions& options);

// The exit code once the process ended (signals give 128 + number), or
// nothing when it is still running after `limit`.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// Ends a process that may still run and reaps it.
void stop_process(pid_t pid);

// Waits until `done` holds or `limit` passes; returns its last value.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Environment value overrides for the duration of a scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

std::vector<std::string> read_lines(const std::filesystem::path& file);

}  // namespace corvella_shell::framework::testing_support

#include <thread>

template <typename Predicate>
bool corvella_shell::framework::testing_support::eventually(Predicate done,
                                                            std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
