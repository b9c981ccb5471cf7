// A tiny program that the facility tests start as real processes.
//
//   facility_probe instance <identifier> <record-file> <linger-ms> [args...]
//     claims the single instance; a second launch prints "secondary" and
//     exits 0; the first appends every handed-over launch as a JSON line to
//     <record-file>, stays <linger-ms> and exits 3.
//   facility_probe restart <marker-file>
//     first run: notes the inode of its executable in <marker-file>, puts a
//     fresh copy of itself in place (as an update would) and restarts;
//     second run: exits 5 when it runs the new copy, 6 when the old one.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "framework/facilities/process.hpp"
#include "framework/facilities/single_instance.hpp"
#include "framework/runtime/main_thread.hpp"
#include "framework/runtime/runtime.hpp"

namespace {

using namespace corvella_shell::framework;
using namespace corvella_shell::framework::facilities;

constexpr int exit_primary = 3;
constexpr int exit_restarted_new = 5;
constexpr int exit_restarted_old = 6;

int fail_with(const corvella_shell::Error& error) {
    std::fprintf(stderr, "facility_probe: %s\n", error.display().c_str());
    return 1;
}

int run_instance(const std::string& identifier, const std::string& record, int linger_ms) {
    auto socket = single_instance_socket(identifier);
    if (!socket) {
        return fail_with(socket.error());
    }
    auto self = current_launch();
    if (!self) {
        return fail_with(self.error());
    }
    auto claim = claim_single_instance(*socket, *self);
    if (!claim) {
        return fail_with(claim.error());
    }
    if (std::holds_alternative<AnotherInstanceRuns>(*claim)) {
        std::puts("secondary");
        return 0;
    }
    auto runtime = Runtime::start(std::make_shared<ManualMainThread>());
    std::mutex record_mutex;
    std::get<0>(*claim)->start(*runtime, [&](LaunchMessage launch) {
        std::scoped_lock lock(record_mutex);
        std::ofstream out(record, std::ios::app);
        out << nlohmann::json{{"argv", launch.argv},
                              {"cwd", launch.cwd},
                              {"token", launch.activation_token.value_or("(none)")}}
                   .dump()
            << '\n';
    });
    std::puts("primary");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(linger_ms));
    std::scoped_lock lock(record_mutex);
    exit_process(exit_primary);
}

ino_t executable_inode() {
    struct stat info {};
    stat("/proc/self/exe", &info);
    return info.st_ino;
}

int run_restart(const std::filesystem::path& marker) {
    if (std::filesystem::exists(marker)) {
        std::ifstream in(marker);
        unsigned long long first = 0;
        in >> first;
        return first != executable_inode() ? exit_restarted_new : exit_restarted_old;
    }
    std::ofstream(marker) << executable_inode() << '\n';
    auto executable = installed_executable();
    if (!executable) {
        return fail_with(executable.error());
    }
    const std::filesystem::path fresh = executable->string() + ".new";
    std::filesystem::copy_file(*executable, fresh);
    std::filesystem::rename(fresh, *executable);
    auto restarted = restart();
    return fail_with(restarted.error());
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "instance") {
        return run_instance(args[1], args[2], std::stoi(args[3]));
    }
    if (args.size() == 2 && args[0] == "restart") {
        return run_restart(args[1]);
    }
    std::fputs("usage: facility_probe instance|restart ...\n", stderr);
    return 2;
}
