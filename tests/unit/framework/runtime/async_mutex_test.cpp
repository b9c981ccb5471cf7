/*
 * Exercises AsyncMutex, a coroutine lock whose waiters queue in arrival order and receive the lock
 * as guards. Most tests run tasks on a manual runtime, where settle runs ready work and advance
 * moves a virtual clock, so queue length and hand-over order can be checked step by step; one test
 * uses a real thread pool. The tests cover fairness, cancelling waiters and holders, moved guards
 * and early unlock, hand-over to a waiter whose runtime is destroyed, and shutdown emptying a
 * lock's queue. A panic hook records panics so each test can require that there were none.
 */
#include "framework/runtime/async_mutex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "framework/runtime/runtime.hpp"

namespace corvella_shell::framework {
namespace {

using namespace std::chrono_literals;

// Process-wide, with no set-up step: this must compile as constant
// initialisation.
constinit AsyncMutex process_lock;

class AsyncMutexTest : public ::testing::Test {
  protected:
    // Task panics go to this hook instead of ending the test; TearDown clears the hook so the
    // captured this never outlives the fixture.
    void SetUp() override {
        set_panic_hook(
            [this](const PanicInfo& info) { panics.push_back(info.payload.value_or("")); });
    }
    void TearDown() override { set_panic_hook(nullptr); }

    // A task that takes the lock, notes its name and keeps the lock until
    // `hold` has passed on the virtual clock.
    Task<void> take(AsyncMutex& lock, std::string name, std::chrono::nanoseconds hold = 1s) {
        // The guard lives until the task ends, so the lock is held across the sleep that follows.
        auto guard = co_await lock.lock();
        order.push_back(name);
        co_await sleep_for(hold);
    }

    // Declared before the runtimes: the lock outlives every task that uses it.
    AsyncMutex mutex;
    // The fixture's runtime and any extra runtimes a test creates all share this one main thread
    // dispatcher.
    std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
    std::shared_ptr<Runtime> runtime = Runtime::manual(main);
    std::vector<std::string> order;
    std::vector<std::string> panics;
};

TEST_F(AsyncMutexTest, ServesManyWaitersInArrivalOrder) {
    std::vector<std::string> expected;
    for (int index = 0; index < 20; ++index) {
        expected.push_back("task " + std::to_string(index));
        // Settling after each spawn lets that task reach the lock before the next one exists,
        // which fixes the arrival order: task 0 takes the lock and the other 19 queue.
        runtime->spawn(take(mutex, expected.back()));
        runtime->settle();
    }
    EXPECT_EQ(mutex.waiting(), 19U);
    // While waiters queue, nobody may overtake them.
    EXPECT_FALSE(mutex.try_lock().has_value());

    // Each holder keeps the lock for 1s of virtual time, so 60s is ample for all 20.
    runtime->advance(60s);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(mutex.is_locked());
    EXPECT_TRUE(panics.empty());
}

TEST_F(AsyncMutexTest, AbandonedWaiterLeavesTheQueueAndOthersKeepTheirOrder) {
    runtime->spawn(take(mutex, "first"));
    runtime->settle();
    runtime->spawn(take(mutex, "second"));
    runtime->settle();
    TaskHandle abandoned = runtime->spawn(take(mutex, "abandoned"));
    runtime->settle();
    runtime->spawn(take(mutex, "third"));
    runtime->settle();
    ASSERT_EQ(mutex.waiting(), 3U);

    // Cancelling the queued task removes its entry and leaves 2 waiters; once first releases,
    // second and then third get the lock.
    abandoned.cancel();
    runtime->settle();
    EXPECT_TRUE(abandoned.finished());
    EXPECT_EQ(mutex.waiting(), 2U);

    runtime->advance(10s);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(panics.empty()) << "abandoning a task is not a panic";
}

TEST_F(AsyncMutexTest, AbandonedHolderReleasesAtOnce) {
    TaskHandle holder = runtime->spawn(take(mutex, "holder", 1h));
    runtime->settle();
    runtime->spawn(take(mutex, "next"));
    runtime->settle();
    ASSERT_EQ(order, std::vector<std::string>{"holder"});

    // Cancelling the holder destroys its guard, which hands the lock to next without the virtual
    // clock moving.
    holder.cancel();
    runtime->settle();
    EXPECT_EQ(order, (std::vector<std::string>{"holder", "next"}));
    EXPECT_EQ(runtime->now(), 0s) << "no time had to pass";
}

TEST_F(AsyncMutexTest, DroppedGuardReleasesAndAnEarlyUnlockIsFinal) {
    {
        auto guard = mutex.try_lock();
        ASSERT_TRUE(guard.has_value());
        EXPECT_TRUE(mutex.is_locked());
        // Moving transfers ownership, so the moved-from guard left in the optional must not unlock
        // again when the block ends.
        AsyncMutex::Guard moved = std::move(*guard);
        moved.unlock();
        EXPECT_FALSE(mutex.is_locked());
        EXPECT_FALSE(moved.owns_lock());
    }
    EXPECT_FALSE(mutex.is_locked());
}

// The permit handed to a waiter whose runtime goes away before it resumes
// passes on to the next waiter, who lives on another runtime.
TEST_F(AsyncMutexTest, PermitOfAWaiterDroppedAfterTheHandOverPassesOn) {
    // The test holds the lock directly, and two tasks on different runtimes queue behind it.
    auto holder = mutex.try_lock();
    auto doomed = Runtime::manual(main);
    doomed->spawn(take(mutex, "doomed"));
    doomed->settle();
    runtime->spawn(take(mutex, "survivor"));
    runtime->settle();
    ASSERT_EQ(mutex.waiting(), 2U);

    // Unlocking passes the lock straight to the first waiter, so the mutex stays locked though
    // doomed has not resumed; destroying doomed's runtime must then forward the lock to survivor.
    holder->unlock();  // the permit is now on its way to "doomed"
    EXPECT_TRUE(mutex.is_locked());
    doomed.reset();

    runtime->settle();
    EXPECT_EQ(order, std::vector<std::string>{"survivor"});
}

TEST_F(AsyncMutexTest, RuntimeShutdownEmptiesTheQueueOfALongerLivedLock) {
    // process_lock outlives the fixture, so destroying the runtime that owns its waiting tasks has
    // to empty its queue.
    auto guard = process_lock.try_lock();
    ASSERT_TRUE(guard.has_value());
    {
        auto doomed = Runtime::manual(main);
        doomed->spawn(take(process_lock, "never"));
        doomed->spawn(take(process_lock, "never either"));
        doomed->settle();
        EXPECT_EQ(process_lock.waiting(), 2U);
    }
    EXPECT_EQ(process_lock.waiting(), 0U);
    guard->unlock();
    EXPECT_FALSE(process_lock.is_locked());
    EXPECT_TRUE(order.empty());
}

// The counters are atomic because the pool's worker threads update them.
struct Exclusion {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> done{0};
};

Task<void> hold_briefly(AsyncMutex& mutex, Exclusion& counts) {
    auto guard = co_await mutex.lock();
    // inside counts the current holders; finding it nonzero on entry means two holders overlapped.
    if (counts.inside.fetch_add(1) != 0) {
        ++counts.overlaps;
    }
    co_await sleep_for(std::chrono::microseconds(50));
    counts.inside.fetch_sub(1);
    ++counts.done;
}

// Many threads, one lock: every holder is alone and nobody is lost.
TEST_F(AsyncMutexTest, ExcludesAcrossWorkerThreads) {
    // Four worker threads contend for one lock.
    auto pool = Runtime::start(main, 4);
    Exclusion counts;
    constexpr int tasks = 200;
    for (int index = 0; index < tasks; ++index) {
        pool->spawn(hold_briefly(mutex, counts));
    }
    // Polls up to 1000 times, 10ms apart, until all tasks are done.
    for (int round = 0; round < 1000 && counts.done < tasks; ++round) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(counts.done.load(), tasks);
    EXPECT_EQ(counts.overlaps.load(), 0);
    EXPECT_FALSE(mutex.is_locked());
}

}  // namespace
}  // namespace corvella_shell::framework
