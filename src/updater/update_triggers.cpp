#include "updater/update_triggers.hpp"

#include "framework/runtime/runtime.hpp"
#include "updater/update_check.hpp"

namespace corvella_shell::updater {

framework::Task<void> manual_update_task(framework::AppHandle app) {
    co_await check_for_updates(std::move(app), /*manual=*/true);
}

void start_update_loop(const framework::AppHandle& app) {
    // The loop runs for the life of the process; nothing waits for it.
    (void)app.runtime().spawn(update_loop(app));
}

framework::Task<void> update_loop(framework::AppHandle app) {
    co_await framework::sleep_for(FIRST_CHECK_DELAY);
    for (;;) {
        co_await check_for_updates(app, /*manual=*/false);
        co_await framework::sleep_for(CHECK_INTERVAL);
    }
}

}  // namespace corvella_shell::updater
