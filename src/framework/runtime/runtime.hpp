#pragma once
// The async runtime: a small pool of worker threads running Asio coroutines,
// plus the ways work moves between it and the main thread.
//
// Tasks are detached: `spawn` starts one and forgets it. A panic (or a stray
// exception) inside a task runs the panic hook once and ends that task only;
// the program goes on. A task is abandoned through its TaskHandle: its
// current wait ends with operation_aborted and the task unwinds quietly,
// releasing what it holds.
//
// A manual runtime has no threads and a virtual clock: tasks run only inside
// `settle` and `advance`, on the calling thread, which makes tests exact.

#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <source_location>
#include <thread>
#include <vector>

#include "framework/runtime/main_thread.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::framework {

namespace detail {
struct SpawnedTask;
class VirtualClock;
}  // namespace detail

// A spawned task, for abandoning it or seeing whether it has ended.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::SpawnedTask> task) : task_(std::move(task)) {}

    // Abandons the task at its current wait (from any thread). Does nothing
    // once the runtime is gone.
    void cancel() const;
    bool finished() const;

  private:
    std::shared_ptr<detail::SpawnedTask> task_;
};

class Runtime {
  public:
    static constexpr unsigned default_threads = 2;

    // A pool of `threads` workers (named "runtime-worker" in panic reports).
    static std::shared_ptr<Runtime> start(std::shared_ptr<MainThreadDispatcher> main,
                                          unsigned threads = default_threads);
    // No threads and a virtual clock at zero; driven by settle and advance.
    static std::shared_ptr<Runtime> manual(std::shared_ptr<MainThreadDispatcher> main);

    // Stops the workers; tasks still pending are destroyed unrun.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Executor executor();

    // Starts `task` detached on a strand of its own.
    TaskHandle spawn(Task<void> task,
                     std::source_location location = std::source_location::current());

    // Runs `job` on a worker; a panic inside it ends the job only.
    void post(MainJob job, std::source_location location = std::source_location::current());

    MainThreadDispatcher& main_thread() { return *main_; }
    bool on_main_thread() const { return main_->is_main_thread(); }
    void post_to_main(MainJob job) { main_->post(std::move(job)); }

    // Runs `job` on the main thread and returns when it has run (or when it
    // was dropped unrun because the loop ended). Called on the main thread it
    // runs inline. Blocks the calling thread: never call it from a worker
    // while the main thread waits for that worker.
    void run_on_main_and_wait(MainJob job);

    // The same hop without holding a worker: the task resumes once `job` has
    // run. If the job is dropped unrun, the wait ends with operation_aborted.
    Task<void> run_on_main(MainJob job);

    // Manual runtimes only. Runs every ready task step and main-thread job
    // until nothing is ready; returns how many ran.
    std::size_t settle();
    // Moves virtual time forward by `duration`, firing due sleeps one by one
    // in deadline order and settling after each.
    void advance(std::chrono::nanoseconds duration);
    std::chrono::nanoseconds now() const;
    std::size_t sleeping() const;

  private:
    Runtime(std::shared_ptr<MainThreadDispatcher> main, bool manual);
    void run_worker(unsigned index);
    void remember(const std::shared_ptr<detail::SpawnedTask>& task);

    std::shared_ptr<MainThreadDispatcher> main_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> keep_running_;
    detail::VirtualClock* clock_ = nullptr;
    std::vector<std::thread> workers_;
    std::mutex tasks_mutex_;
    std::vector<std::weak_ptr<detail::SpawnedTask>> tasks_;
    std::size_t prune_tasks_at_ = 64;
};

// Suspends the calling task for `duration` on its runtime's clock.
Task<void> sleep_for(std::chrono::nanoseconds duration);

}  // namespace corvella_shell::framework
