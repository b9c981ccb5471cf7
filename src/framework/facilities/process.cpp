#include "framework/facilities/process.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/facilities/file_io.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace corvella_shell::framework::facilities {
namespace {

constexpr const char* self_exe = "/proc/self/exe";
constexpr std::string_view deleted_suffix = " (deleted)";

}  // namespace

Result<std::vector<std::string>> current_arguments() {
    const std::optional<std::string> cmdline = read_file("/proc/self/cmdline");
    if (!cmdline) {
        return fail("cannot read /proc/self/cmdline");
    }
    const std::string& raw = *cmdline;
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        arguments.emplace_back(raw, start, end - start);
        start = end + 1;
    }
    return arguments;
}

Result<std::filesystem::path> installed_executable() {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(self_exe, target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return fail(fmt::format("cannot read {}: {}", self_exe, std::strerror(errno)));
    }
    target.resize(static_cast<std::size_t>(length));
    // The kernel marks a replaced executable's old inode this way; the
    // program wants whatever is installed at that path now.
    if (target.ends_with(deleted_suffix)) {
        target.resize(target.size() - deleted_suffix.size());
    }
    return std::filesystem::path(target);
}

Status restart() {
    Result<std::vector<std::string>> arguments = current_arguments();
    if (!arguments) {
        return std::unexpected(arguments.error());
    }
    Result<std::filesystem::path> executable = installed_executable();
    std::vector<char*> argv;
    for (std::string& argument : *arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    if (executable) {
        execv(executable->c_str(), argv.data());
    }
    execv(self_exe, argv.data());  // the running file, when the path is gone
    return fail(fmt::format("cannot restart: {}", std::strerror(errno)));
}

void exit_process(int code) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check that a sanitized build runs at exit; run it
    // here, so that a program ending by itself is checked too. A leak ends
    // the process with LeakSanitizer's report and exit code instead.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

}  // namespace corvella_shell::framework::facilities
