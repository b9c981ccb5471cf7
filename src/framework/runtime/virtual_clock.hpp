#pragma once
// Virtual time for runtimes driven by a test: `sleep_for` on such a runtime
// parks the task here until the test advances the clock past its deadline.
// Deadlines fire one at a time, earliest first (equal deadlines in the order
// the sleeps began), so a run is the same every time.

#include <asio/execution_context.hpp>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <variant>

#include "framework/runtime/parked_wait.hpp"

namespace corvella_shell::framework::detail {

class VirtualClock final : public asio::execution_context::service, public WaitQueue {
  public:
    static asio::execution_context::id id;

    explicit VirtualClock(asio::execution_context& context);

    std::chrono::nanoseconds now() const;

    template <typename Token>
    auto async_sleep(const Executor& fallback, std::chrono::nanoseconds duration, Token&& token) {
        return park_wait<std::monostate>(
            fallback, *this,
            [this, duration](std::shared_ptr<ParkedWait<std::monostate>> wait) {
                park(std::move(wait), duration);
            },
            std::forward<Token>(token));
    }

    // Fires the earliest sleep due at or before `limit`, moving the clock
    // to its deadline. False when none is due.
    bool fire_next(std::chrono::nanoseconds limit);
    // Moves the clock forward to `time` (never backward).
    void move_to(std::chrono::nanoseconds time);
    std::size_t sleeping() const;

  private:
    void park(std::shared_ptr<ParkedWait<std::monostate>> wait, std::chrono::nanoseconds duration);
    bool withdraw(ParkedWaitBase& wait) override;
    void shutdown() override {}

    mutable std::mutex mutex_;
    std::chrono::nanoseconds now_{0};
    ParkedList sleepers_;
};

}  // namespace corvella_shell::framework::detail
