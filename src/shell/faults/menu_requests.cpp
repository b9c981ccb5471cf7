/*
 * Lets a test trigger menu actions by writing ids to a named pipe. A detached thread reads the
 * pipe for the rest of the process and starts the same update task the menu item does.
 */
#include "shell/faults/menu_requests.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "framework/runtime/runtime.hpp"
#include "updater/update_triggers.hpp"

namespace corvella_shell::fault_injection {
namespace {

void activate(const framework::AppHandle& app, const std::string& id) {
    // Ids are matched exactly, so anything else, including a line ending in '\r', is ignored.
    if (id == "check-update") {
        app.runtime().spawn(updater::manual_update_task(app));
    }
}

void read_requests(framework::AppHandle app, const std::filesystem::path& fifo) {
    // Read and write: the pipe never reports an end when a writer closes.
    const int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::string pending;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        // Only complete lines are acted on; a trailing piece without a newline stays in pending
        // until a later read completes it.
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            activate(app, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    close(fd);
}

}  // namespace

void follow_menu_requests(const framework::AppHandle& app, const std::filesystem::path& fifo) {
    std::thread(read_requests, app, fifo).detach();
}

}  // namespace corvella_shell::fault_injection
