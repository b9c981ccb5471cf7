/*
 * Implements the shared main-job runner and the queue-backed manual dispatcher. Its post appends
 * under the mutex from any thread, and its drain pops and runs jobs on the draining thread.
 */
#include "framework/runtime/main_thread.hpp"

#include "base/panic.hpp"

namespace corvella_shell::framework {

void run_main_job(MainJob& job) {
    if (!catch_panic([&job] { job(); })) {
        exit_after_main_thread_panic();
    }
}

void ManualMainThread::post(MainJob job) {
    std::scoped_lock lock(mutex_);
    jobs_.push_back(std::move(job));
}

bool ManualMainThread::is_main_thread() const {
    return std::this_thread::get_id() == main_;
}

std::size_t ManualMainThread::drain() {
    std::size_t ran = 0;
    for (;;) {
        // Each job is taken out under the lock and run with the lock released. A job may then post
        // more work without deadlocking, and that work runs in this same drain, which ends only on
        // an empty queue.
        MainJob job;
        {
            std::scoped_lock lock(mutex_);
            if (jobs_.empty()) {
                return ran;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        ++ran;
        if (!catch_panic([&job] { job(); })) {
            std::scoped_lock lock(mutex_);
            ++panics_;
        }
    }
}

std::size_t ManualMainThread::pending() const {
    std::scoped_lock lock(mutex_);
    return jobs_.size();
}

std::size_t ManualMainThread::panics() const {
    std::scoped_lock lock(mutex_);
    return panics_;
}

}  // namespace corvella_shell::framework
