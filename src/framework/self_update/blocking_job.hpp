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

namespace detail {

// Joins the job's thread once its result has arrived (it is then only
// releasing what it held), so that no thread of ours outlives its job and
// races the TLS library's clean-up. A job whose waiter was abandoned is
// told so and left to end by itself.
struct JobThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> abandoned;
    bool delivered = false;

    ~JobThread() {
        if (delivered) {
            thread.join();
        } else {
            *abandoned = true;
            thread.detach();
        }
    }
};

}  // namespace detail

// The job receives a flag that turns true when the waiting task is
// abandoned; it should then end soon (its result is dropped).
template <typename T>
Task<T> run_blocking(std::function<T(const std::atomic<bool>& abandoned)> job) {
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    auto channel = make_one_shot<T>();
    detail::JobThread worker{
        std::thread([job = std::move(job), abandoned, sender = std::move(channel.first)]() mutable {
            sender.send(job(*abandoned));
        }),
        abandoned};
    std::optional<T> result = co_await channel.second.wait();
    if (!result) {
        panic("a blocking job ended without a result");
    }
    worker.delivered = true;
    co_return std::move(*result);
}

}  // namespace corvella_shell::framework::self_update
