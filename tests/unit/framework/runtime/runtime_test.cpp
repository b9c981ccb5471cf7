/*
 * Tests the task Runtime in two forms: a manual one driven by settle and advance on a virtual
 * clock, and a started one with worker threads and real timers. Spawned coroutine tasks return
 * TaskHandles that can cancel them. A panic or an exception inside a task goes to the panic hook,
 * and the pool keeps working afterwards. Jobs reach the main thread through a
 * MainThreadDispatcher, either run inline, waited on, or awaited as a hop. OneShot channels carry
 * one value each, or report that the sender was dropped.
 */
#include "framework/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/experimental/awaitable_operators.hpp>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/panic.hpp"
#include "framework/runtime/one_shot.hpp"

namespace corvella_shell::framework {
namespace {

using namespace std::chrono_literals;

struct PanicRecord {
    std::string thread;
    std::optional<std::string> payload;
};

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hook can fire on worker threads, so each record, with the current thread's name, is
        // taken under the mutex.
        set_panic_hook([this](const PanicInfo& info) {
            std::scoped_lock lock(mutex);
            panics.push_back({current_thread_name(), info.payload});
        });
    }
    void TearDown() override { set_panic_hook(nullptr); }

    // Returns a copy taken under the lock, so callers can inspect it while workers may still
    // append.
    std::vector<PanicRecord> recorded() {
        std::scoped_lock lock(mutex);
        return panics;
    }

    std::mutex mutex;
    std::vector<PanicRecord> panics;
    std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
};

Task<void> note_after(std::vector<std::string>& notes, std::string name,
                      std::chrono::nanoseconds delay) {
    co_await sleep_for(delay);
    notes.push_back(std::move(name));
}

Task<void> note_twice(std::vector<std::string>& notes, std::string name,
                      std::chrono::nanoseconds delay) {
    // The second sleep starts only when the first ends, so with a 2s delay it is due at 4s.
    co_await note_after(notes, name + " once", delay);
    co_await note_after(notes, name + " twice", delay);
}

TEST_F(RuntimeTest, VirtualTimersFireInDeadlineOrderAndOnlyWhenDue) {
    auto runtime = Runtime::manual(main);
    std::vector<std::string> notes;
    runtime->spawn(note_after(notes, "3s", 3s));
    runtime->spawn(note_after(notes, "1s", 1s));
    runtime->spawn(note_twice(notes, "2s", 2s));
    runtime->spawn(note_after(notes, "1s again", 1s));
    runtime->settle();
    // Four timers wait, because the chained second sleep is not registered yet.
    EXPECT_EQ(runtime->sleeping(), 4U);

    runtime->advance(999ms);
    EXPECT_TRUE(notes.empty());
    runtime->advance(3001ms);  // now 4s: the chained second 2s sleep is due too
    // Due timers fire in deadline order, with ties in spawn order: 1s, 1s again, 2s once, 3s, then
    // the chained sleep due at 4s.
    EXPECT_EQ(notes, (std::vector<std::string>{"1s", "1s again", "2s once", "3s", "2s twice"}));
    EXPECT_EQ(runtime->now(), 4s);
    EXPECT_EQ(runtime->sleeping(), 0U);
}

TEST_F(RuntimeTest, RealTimerWaitsAtLeastItsDuration) {
    auto runtime = Runtime::start(main);
    std::promise<std::chrono::steady_clock::duration> measured;
    auto measure = [](std::promise<std::chrono::steady_clock::duration>& out) -> Task<void> {
        const auto begun = std::chrono::steady_clock::now();
        co_await sleep_for(30ms);
        out.set_value(std::chrono::steady_clock::now() - begun);
    };
    runtime->spawn(measure(measured));
    auto result = measured.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    // Only a lower bound is checked, since scheduling on real threads can add any delay.
    EXPECT_GE(result.get(), 30ms);
}

Task<void> panic_now(std::string message) {
    co_await sleep_for(0s);
    panic(std::move(message));
}

Task<void> throw_now() {
    co_await sleep_for(0s);
    // A plain exception goes through the same hook, with its message as the payload.
    throw std::runtime_error("stray exception");
}

TEST_F(RuntimeTest, PanickingTasksRunTheHookOnceAndTheOthersGoOn) {
    auto runtime = Runtime::start(main);
    std::promise<void> survivor_done;
    auto survivor = [](std::promise<void>& done) -> Task<void> {
        co_await sleep_for(50ms);
        done.set_value();
    };
    TaskHandle panicked = runtime->spawn(panic_now("task failed"));
    runtime->spawn(throw_now());
    runtime->spawn(survivor(survivor_done));
    ASSERT_EQ(survivor_done.get_future().wait_for(10s), std::future_status::ready);
    // The survivor can finish before both reports land, so this polls for about a second until the
    // second record appears.
    for (int round = 0; round < 500 && recorded().size() < 2; ++round) {
        std::this_thread::sleep_for(2ms);
    }

    const auto reports = recorded();
    ASSERT_EQ(reports.size(), 2U);
    std::vector<std::optional<std::string>> payloads{reports[0].payload, reports[1].payload};
    EXPECT_NE(std::ranges::find(payloads, std::optional<std::string>("task failed")),
              payloads.end());
    EXPECT_NE(std::ranges::find(payloads, std::optional<std::string>("stray exception")),
              payloads.end());
    // Failures are reported from the pool's threads, which are named runtime-worker.
    EXPECT_EQ(reports[0].thread, "runtime-worker");
    EXPECT_TRUE(panicked.finished());

    // The pool still works after the panics.
    std::promise<void> later;
    runtime->spawn(survivor(later));
    EXPECT_EQ(later.get_future().wait_for(10s), std::future_status::ready);
}

TEST_F(RuntimeTest, AbandonedTaskEndsQuietlyAndARacedTimeoutCancelsTheLoser) {
    using namespace asio::experimental::awaitable_operators;
    auto runtime = Runtime::manual(main);
    std::vector<std::string> notes;
    TaskHandle sleeper = runtime->spawn(note_after(notes, "woke", 1h));
    auto race = [](std::vector<std::string>& out) -> Task<void> {
        // The || operator awaits both operations and cancels the loser: the 1s sleep wins, so slow
        // is never written, even after two minutes.
        auto winner = co_await (sleep_for(1s) || note_after(out, "slow", 1min));
        out.push_back(winner.index() == 0 ? "timeout won" : "slow won");
    };
    runtime->spawn(race(notes));
    runtime->settle();

    // Cancelling is not a panic: after the advance the hook has recorded nothing and the handle
    // reports finished.
    sleeper.cancel();
    runtime->advance(2min);
    EXPECT_EQ(notes, std::vector<std::string>{"timeout won"});
    EXPECT_TRUE(sleeper.finished());
    EXPECT_TRUE(recorded().empty());
}

TEST_F(RuntimeTest, HandlesOutliveTheirRuntimeHarmlessly) {
    auto runtime = Runtime::manual(main);
    std::vector<std::string> notes;
    TaskHandle pending = runtime->spawn(note_after(notes, "never", 1s));
    runtime->settle();
    runtime.reset();  // the pending task's frame goes with it
    // Cancelling through a handle whose runtime is gone does nothing, and finished stays false
    // because the task never completed.
    pending.cancel();
    EXPECT_FALSE(pending.finished());
    EXPECT_TRUE(notes.empty());
}

TEST_F(RuntimeTest, RunOnMainIsInlineOnTheMainThreadAndWaitsElsewhere) {
    auto runtime = Runtime::start(main);
    std::thread::id ran_on;
    // Called on the main thread, the job runs inline before the call returns.
    runtime->run_on_main_and_wait([&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    // From a worker: the job waits for the main thread to drain its queue.
    std::atomic<bool> worker_returned{false};
    std::atomic<bool> job_ran{false};
    runtime->post([&] {
        runtime->run_on_main_and_wait([&] { job_ran = main->is_main_thread(); });
        worker_returned = true;
    });
    // Here the test thread plays the main thread, draining jobs until the worker's wait ends, for
    // about a second at most.
    for (int round = 0; round < 1000 && !worker_returned; ++round) {
        main->drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(job_ran);
    EXPECT_TRUE(worker_returned);
}

TEST_F(RuntimeTest, AwaitedMainThreadHopResumesAfterTheJobOrAbortsWhenDropped) {
    auto runtime = Runtime::manual(main);
    std::vector<std::string> notes;
    auto hop = [](Runtime& rt, std::vector<std::string>& out) -> Task<void> {
        // Awaiting run_on_main suspends the task, has the dispatcher run the job, and then resumes
        // the task on the runtime; here settle alone carried out both steps.
        co_await rt.run_on_main([&out] { out.push_back("on main"); });
        out.push_back("back on the runtime");
    };
    runtime->spawn(hop(*runtime, notes));
    runtime->settle();
    EXPECT_EQ(notes, (std::vector<std::string>{"on main", "back on the runtime"}));

    // A main thread whose loop has ended drops the job: the hop ends the
    // task with operation_aborted, which the boundary reports as a panic
    // (the task was not abandoned by its owner).
    struct DroppingMain final : MainThreadDispatcher {
        // Discards every job, as a main loop that has ended would.
        void post(MainJob) override {}
        bool is_main_thread() const override { return false; }
        std::size_t drain() override { return 0; }
    };
    auto ended = Runtime::manual(std::make_shared<DroppingMain>());
    notes.clear();
    ended->spawn(hop(*ended, notes));
    ended->settle();
    // The job was dropped, so neither note is written.
    EXPECT_TRUE(notes.empty());
    ended->run_on_main_and_wait([] {});  // returns although the job never ran
}

TEST_F(RuntimeTest, OneShotDeliversOnceAndReportsADroppedSender) {
    auto runtime = Runtime::manual(main);
    std::vector<std::optional<int>> received;
    auto receive = [](OneShotReceiver<int> receiver,
                      std::vector<std::optional<int>>& out) -> Task<void> {
        out.push_back(co_await receiver.wait());
    };

    // A value sent before the receiver waits is kept and delivered once it does wait.
    auto [early, early_rx] = make_one_shot<int>();
    early.send(1);  // sent before anyone waits
    runtime->spawn(receive(std::move(early_rx), received));

    auto [late, late_rx] = make_one_shot<int>();
    runtime->spawn(receive(std::move(late_rx), received));
    runtime->settle();
    // Sent from another thread while the receiver is already waiting; the join ensures the send is
    // done before the last settle.
    std::thread([sender = std::move(late)]() mutable { sender.send(2); }).join();

    // The sender is destroyed when the lambda returns, so this receiver gets nullopt.
    auto dropped_rx = [] {
        auto [sender, receiver] = make_one_shot<int>();
        return std::move(receiver);
    }();
    runtime->spawn(receive(std::move(dropped_rx), received));
    runtime->settle();

    // Results arrive in spawn order: 1, then 2, then nullopt for the dropped sender.
    EXPECT_EQ(received, (std::vector<std::optional<int>>{1, 2, std::nullopt}));
}

}  // namespace
}  // namespace corvella_shell::framework
