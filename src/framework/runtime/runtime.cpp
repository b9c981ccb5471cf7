/*
 * Implements the runtime around one io_context, which worker threads run, or which only settle and
 * advance run on the caller's thread in a manual runtime. spawn gives each task its own strand and
 * a SpawnedTask record. That record is shared by the completion handler, the TaskHandle and the
 * runtime's weak list. cancel posts a terminal cancellation onto that strand, and the destructor
 * clears every strand once the workers are done. Main-thread hops post to the dispatcher, then
 * either block on a future or await a one-shot channel.
 */
#include "framework/runtime/runtime.hpp"

#include <pthread.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/execution/context.hpp>
#include <asio/post.hpp>
#include <asio/query.hpp>
#include <asio/steady_timer.hpp>
#include <asio/system_error.hpp>
#include <future>
#include <mutex>
#include <optional>

#include "base/panic.hpp"
#include "framework/runtime/one_shot.hpp"
#include "framework/runtime/virtual_clock.hpp"

namespace corvella_shell::framework {

namespace detail {

struct SpawnedTask {
    explicit SpawnedTask(asio::strand<asio::io_context::executor_type> executor)
        : strand(std::move(executor)) {}

    // The task's strand, for cancelling it; the runtime empties it before
    // its io_context goes away, since a strand must not outlive that.
    std::mutex mutex;
    // Kept optional so the destructor can reset it while handles still exist; cancel reads it
    // under the mutex to see whether the runtime is gone.
    std::optional<asio::strand<asio::io_context::executor_type>> strand;
    asio::cancellation_signal cancel_signal;
    // Set before the signal is emitted, so finish_task can tell an abandonment's operation_aborted
    // from any other.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

}  // namespace detail

namespace {

constexpr const char* worker_name = "runtime-worker";

// How a spawned task ended: quietly when it returned or was abandoned; as a
// panic when it panicked (the hook already ran) or let an exception escape.
void finish_task(detail::SpawnedTask& task, std::exception_ptr error,
                 const std::source_location& location) {
    task.finished = true;
    if (!error) {
        return;
    }
    catch_panic(
        [&] {
            try {
                std::rethrow_exception(error);
            } catch (const asio::system_error& abandoned) {
                // Only operation_aborted after a cancel counts as quiet. Any other exception, or
                // operation_aborted without a cancel, is rethrown inside catch_panic and reported
                // at the spawn site.
                if (!task.cancelled || abandoned.code() != asio::error::operation_aborted) {
                    throw;
                }
            }
        },
        location);
}

}  // namespace

void TaskHandle::cancel() const {
    if (!task_) {
        return;
    }
    std::scoped_lock lock(task_->mutex);
    if (!task_->strand) {
        return;  // the runtime is gone
    }
    task_->cancelled = true;
    // Emitting on the task's own strand keeps the emit from running alongside the task's steps
    // that use the same slot.
    asio::post(*task_->strand,
               [task = task_] { task->cancel_signal.emit(asio::cancellation_type::terminal); });
}

bool TaskHandle::finished() const {
    return task_ && task_->finished;
}

Runtime::Runtime(std::shared_ptr<MainThreadDispatcher> main, bool manual)
    : main_(std::move(main)), io_(manual ? 1 : 0), keep_running_(io_.get_executor()) {
    if (manual) {
        clock_ = &asio::make_service<detail::VirtualClock>(io_);
    }
}

std::shared_ptr<Runtime> Runtime::start(std::shared_ptr<MainThreadDispatcher> main,
                                        unsigned threads) {
    std::shared_ptr<Runtime> runtime(new Runtime(std::move(main), false));
    const unsigned count = std::max(threads, 1U);
    for (unsigned index = 0; index < count; ++index) {
        runtime->workers_.emplace_back([raw = runtime.get(), index] { raw->run_worker(index); });
    }
    return runtime;
}

std::shared_ptr<Runtime> Runtime::manual(std::shared_ptr<MainThreadDispatcher> main) {
    return std::shared_ptr<Runtime>(new Runtime(std::move(main), true));
}

Runtime::~Runtime() {
    // Dropping the guard and stopping io_ makes every run return, so the joins below finish;
    // handlers still queued never run.
    keep_running_.reset();
    io_.stop();
    for (std::thread& worker : workers_) {
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();  // the last owner let go on a worker: it ends by itself
        } else {
            worker.join();
        }
    }
    // Strands are cleared only after the workers are done, so a cancel through a surviving handle
    // returns early instead of posting to a destroyed io_context.
    std::scoped_lock lock(tasks_mutex_);
    for (const auto& entry : tasks_) {
        if (auto task = entry.lock()) {
            std::scoped_lock task_lock(task->mutex);
            task->strand.reset();
        }
    }
}

void Runtime::remember(const std::shared_ptr<detail::SpawnedTask>& task) {
    std::scoped_lock lock(tasks_mutex_);
    if (tasks_.size() >= prune_tasks_at_) {
        std::erase_if(tasks_, [](const auto& entry) { return entry.expired(); });
        prune_tasks_at_ = std::max<std::size_t>(64, tasks_.size() * 2);
    }
    tasks_.push_back(task);
}

void Runtime::run_worker(unsigned index) {
    set_current_thread_name(worker_name);
    const std::string os_name = std::string("rt-worker-") + std::to_string(index);
    pthread_setname_np(pthread_self(), os_name.c_str());
    // A handler that throws leaves io_context::run; report it and go on.
    while (!catch_panic([this] { io_.run(); })) {
    }
}

Executor Runtime::executor() {
    return io_.get_executor();
}

TaskHandle Runtime::spawn(Task<void> task, std::source_location location) {
    auto spawned = std::make_shared<detail::SpawnedTask>(asio::make_strand(io_));
    // Only a weak reference is kept, so finished tasks can be freed; the destructor still reaches
    // the ones that handles keep alive.
    remember(spawned);
    asio::co_spawn(*spawned->strand, std::move(task),
                   asio::bind_cancellation_slot(spawned->cancel_signal.slot(),
                                                [spawned, location](std::exception_ptr error) {
                                                    finish_task(*spawned, std::move(error),
                                                                location);
                                                }));
    return TaskHandle(spawned);
}

void Runtime::post(MainJob job, std::source_location location) {
    asio::post(io_, [job = std::move(job), location]() mutable {
        catch_panic([&job] { job(); }, location);
    });
}

void Runtime::run_on_main_and_wait(MainJob job) {
    if (main_->is_main_thread()) {
        run_main_job(job);
        return;
    }
    // A dropped job destroys the promise unset, which makes the future ready with broken_promise
    // and releases the wait below.
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    main_->post([job = std::move(job), ran = std::move(ran)]() mutable {
        job();
        ran.set_value();
    });
    done.wait();  // a dropped job breaks the promise, which also ends the wait
}

Task<void> Runtime::run_on_main(MainJob job) {
    // No structured binding here: GCC 12 mishandles them in coroutine frames.
    std::pair<OneShotSender<bool>, OneShotReceiver<bool>> channel = make_one_shot<bool>();
    main_->post([job = std::move(job), ran = std::move(channel.first)]() mutable {
        job();
        ran.send(true);
    });
    const std::optional<bool> ran = co_await channel.second.wait();
    // A sender destroyed with the job unrun delivers nothing, which becomes operation_aborted for
    // the awaiting task.
    if (!ran) {
        throw asio::system_error(asio::error::operation_aborted);
    }
}

std::size_t Runtime::settle() {
    std::size_t ran = 0;
    for (;;) {
        // Polling tasks can post main-thread jobs, and draining those can wake tasks, so rounds
        // repeat until one runs nothing at all.
        const std::size_t steps = io_.poll() + main_->drain();
        if (steps == 0) {
            return ran;
        }
        ran += steps;
    }
}

void Runtime::advance(std::chrono::nanoseconds duration) {
    if (clock_ == nullptr) {
        return;
    }
    // Example: now is 0, sleeps are due at 30 and 50, and the call is advance(40). The 30 sleep
    // fires with the clock at 30 and everything settles. The 50 sleep exceeds the target, and the
    // clock then moves to 40.
    const std::chrono::nanoseconds target = clock_->now() + duration;
    settle();
    while (clock_->fire_next(target)) {
        settle();
    }
    clock_->move_to(target);
    settle();
}

std::chrono::nanoseconds Runtime::now() const {
    return clock_ != nullptr ? clock_->now() : std::chrono::nanoseconds{0};
}

std::size_t Runtime::sleeping() const {
    return clock_ != nullptr ? clock_->sleeping() : 0;
}

Task<void> sleep_for(std::chrono::nanoseconds duration) {
    const Executor executor = co_await asio::this_coro::executor;
    asio::execution_context& context = asio::query(executor, asio::execution::context);
    // Only a manual runtime has the VirtualClock service; otherwise a real steady_timer is used.
    if (asio::has_service<detail::VirtualClock>(context)) {
        co_await asio::use_service<detail::VirtualClock>(context).async_sleep(
            executor, duration, asio::use_awaitable_t<Executor>{});
        co_return;
    }
    asio::steady_timer timer(executor, duration);
    co_await timer.async_wait(asio::use_awaitable_t<Executor>{});
}

}  // namespace corvella_shell::framework
