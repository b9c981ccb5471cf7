/*
 * Runs one update check and, when an update is offered, its download and install, as a coroutine
 * on a fresh runtime, then turns the result into a line of text. The promise is held by a shared
 * pointer, so the coroutine can still set its value after check_and_install has already returned
 * "timed out".
 */
#include "update_flow.hpp"

#include <future>

#include "framework/runtime/main_thread.hpp"
#include "framework/runtime/runtime.hpp"

namespace corvella_shell::framework::testing_support {
namespace {

Task<void> check_then_install(std::shared_ptr<UpdateChecker> checker,
                              std::shared_ptr<std::promise<std::string>> outcome) {
    Result<std::unique_ptr<OfferedUpdate>> offered = co_await checker->check();
    if (!offered) {
        outcome->set_value("error: " + offered.error().display());
        co_return;
    }
    // A successful check that holds a null offer means no update is available.
    if (!*offered) {
        outcome->set_value("no update");
        co_return;
    }
    Status installed = co_await (*offered)->download_and_install();
    // A failed Status becomes "error: " followed by its display text.
    outcome->set_value(installed ? "installed " + (*offered)->version()
                                 : "error: " + installed.error().display());
}

}  // namespace

std::string check_and_install(std::unique_ptr<UpdateChecker> checker, std::chrono::seconds limit) {
    std::shared_ptr<Runtime> runtime = Runtime::start(std::make_shared<ManualMainThread>());
    auto outcome = std::make_shared<std::promise<std::string>>();
    std::future<std::string> done = outcome->get_future();
    runtime->spawn(check_then_install(std::move(checker), outcome));
    if (done.wait_for(limit) != std::future_status::ready) {
        return "timed out";
    }
    return done.get();
}

}  // namespace corvella_shell::framework::testing_support
