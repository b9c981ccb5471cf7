#pragma once
// Runs a blocking job (a transfer, an install) on a thread of its own and
// waits for it without holding a runtime worker: the runtime's few workers
// stay free for dialogs and other tasks while a package downloads.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "base/panic.hpp"
#include "framework/runtime/one_shot.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::framework::self_update {

// The job receives a flag that turns true when the waiting task is
// abandoned; it should then end soon (its result is dropped).
template <typename T>
Task<T> run_blocking(std::function<T(const std::atomic<bool>& abandoned)> job) {
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    auto channel = make_one_shot<T>();
    std::thread([job = std::move(job), abandoned, sender = std::move(channel.first)]() mutable {
        sender.send(job(*abandoned));
    }).detach();
    // Raised whenever the wait ends, also when the task is abandoned and
    // unwinds from it.
    struct RaiseWhenDone {
        std::shared_ptr<std::atomic<bool>> flag;
        ~RaiseWhenDone() { *flag = true; }
    } raise_when_done{abandoned};
    std::optional<T> result = co_await channel.second.wait();
    if (!result) {
        panic("a blocking job ended without a result");
    }
    co_return std::move(*result);
}

}  // namespace corvella_shell::framework::self_update
