#pragma once
// The main thread, seen from the async runtime: the only thread that may
// touch windows, webviews, menus and dialogs. Work reaches it by posting.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace corvella_shell::framework {

using MainJob = std::move_only_function<void()>;

class MainThreadDispatcher {
  public:
    virtual ~MainThreadDispatcher() = default;

    // Queues `job` to run later on the main thread, never inline. A job that
    // never runs (the loop has ended) is destroyed unrun.
    virtual void post(MainJob job) = 0;

    virtual bool is_main_thread() const = 0;

    // Runs, on the calling main thread, every job that is ready now
    // (including jobs that those jobs post). Returns how many ran.
    virtual std::size_t drain() = 0;
};

// Runs one main-thread job. A panic on the main thread ends the process
// with exit code 101 once the panic hook has run, as a panicking main thread
// does; it never unwinds through the C frames of the event loop.
void run_main_job(MainJob& job);

// The main thread of tests and of programs without an event loop: jobs wait
// in a queue until the thread that created the dispatcher drains it. A panic
// inside a job is counted instead of ending the process.
class ManualMainThread final : public MainThreadDispatcher {
  public:
    ManualMainThread() = default;

    void post(MainJob job) override;
    bool is_main_thread() const override;
    std::size_t drain() override;

    std::size_t pending() const;
    std::size_t panics() const;

  private:
    const std::thread::id main_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::deque<MainJob> jobs_;
    std::size_t panics_ = 0;
};

}  // namespace corvella_shell::framework
