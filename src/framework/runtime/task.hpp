#pragma once
// The coroutine type of the async runtime. Every asynchronous operation of the
// program is an Asio awaitable running on the runtime's executor; spawning,
// timers, the main-thread hop and the FIFO lock all speak this one type.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/use_awaitable.hpp>

namespace corvella_shell::framework {

using Executor = asio::any_io_executor;

template <typename T = void>
using Task = asio::awaitable<T, Executor>;

}  // namespace corvella_shell::framework
