/*
 * Runs one job on a newly created pthread with a fixed stack size and blocks until that thread
 * ends, then reports whether the job finished without panicking.
 */
#include "shell/startup/context_thread.hpp"

#include <pthread.h>

#include "base/panic.hpp"

namespace corvella_shell {
namespace {

// Lives on the caller's stack; it outlives the thread because run_on_context_thread joins before
// returning, and completed is read only after that join.
struct ContextJob {
    const std::function<void()>* work = nullptr;
    bool completed = false;
};

void* context_thread_main(void* argument) {
    auto* job = static_cast<ContextJob*>(argument);
    set_current_thread_name("context");
    // catch_panic returns false when work panicked, so completed stays false in that case.
    job->completed = catch_panic(*job->work);
    return nullptr;
}

// Owns a pthread attribute set for its scope.
class ThreadAttributes {
  public:
    // A failed init leaves ready_ false: destroy is then skipped and set_stack_size fails, which
    // makes the caller panic.
    ThreadAttributes() { ready_ = pthread_attr_init(&attributes_) == 0; }
    ~ThreadAttributes() {
        if (ready_) {
            pthread_attr_destroy(&attributes_);
        }
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    bool set_stack_size(std::size_t bytes) {
        return ready_ && pthread_attr_setstacksize(&attributes_, bytes) == 0;
    }
    const pthread_attr_t* get() const { return &attributes_; }

  private:
    pthread_attr_t attributes_{};
    bool ready_ = false;
};

}  // namespace

bool run_on_context_thread(const std::function<void()>& work) {
    ContextJob job{&work};
    ThreadAttributes attributes;
    pthread_t thread{};
    if (!attributes.set_stack_size(CONTEXT_THREAD_STACK_BYTES) ||
        pthread_create(&thread, attributes.get(), context_thread_main, &job) != 0) {
        panic("unable to create thread with 8MiB stack");
    }
    pthread_join(thread, nullptr);
    return job.completed;
}

}  // namespace corvella_shell
