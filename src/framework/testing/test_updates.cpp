/*
 * Scripts the update endpoint that a tested program talks to. TestUpdates holds an Endpoint shared
 * with each checker it makes and each update those checkers offer, so the test's settings reach
 * requests already in flight. A check or install first arrives at the endpoint, which counts it
 * and, while holding, parks it on a one-shot channel until release. The request then reads the
 * current offer or error under the endpoint's mutex. Installs that succeed record their version.
 */
#include "framework/testing/test_updates.hpp"

#include <mutex>

#include "framework/runtime/one_shot.hpp"

namespace corvella_shell::framework::twin {

struct TestUpdates::Endpoint {
    mutable std::mutex mutex;
    std::optional<std::string> offered;
    std::optional<std::string> check_error;
    std::optional<std::string> install_error;
    std::optional<std::string> checker_error;
    bool holding = false;
    std::vector<OneShotSender<bool>> held;
    std::size_t checks = 0;
    std::size_t installs = 0;
    std::vector<std::string> installed;

    // Counts the request and waits while the endpoint holds requests.
    Task<void> arrive(std::size_t Endpoint::*counter) {
        std::optional<OneShotReceiver<bool>> gate;
        {
            std::scoped_lock lock(mutex);
            ++(this->*counter);
            // Only requests arriving while holding is set are parked; requests already past this
            // point are not.
            if (holding) {
                auto channel = make_one_shot<bool>();
                held.push_back(std::move(channel.first));
                gate.emplace(std::move(channel.second));
            }
        }
        if (gate) {
            co_await gate->wait();
        }
    }
};

namespace {

class ScriptedUpdate final : public OfferedUpdate {
  public:
    ScriptedUpdate(std::shared_ptr<TestUpdates::Endpoint> endpoint, std::string version)
        : endpoint_(std::move(endpoint)), version_(std::move(version)) {}

    const std::string& version() const override { return version_; }

    Task<Status> download_and_install() override {
        co_await endpoint_->arrive(&TestUpdates::Endpoint::installs);
        // Errors are read after the wait, so a test can call fail_installs while the request is
        // held and have it apply.
        std::scoped_lock lock(endpoint_->mutex);
        if (endpoint_->install_error) {
            co_return fail(*endpoint_->install_error);
        }
        endpoint_->installed.push_back(version_);
        co_return Status{};
    }

  private:
    std::shared_ptr<TestUpdates::Endpoint> endpoint_;
    std::string version_;
};

class ScriptedChecker final : public UpdateChecker {
  public:
    explicit ScriptedChecker(std::shared_ptr<TestUpdates::Endpoint> endpoint)
        : endpoint_(std::move(endpoint)) {}

    Task<Result<std::unique_ptr<OfferedUpdate>>> check() override {
        co_await endpoint_->arrive(&TestUpdates::Endpoint::checks);
        std::scoped_lock lock(endpoint_->mutex);
        if (endpoint_->check_error) {
            co_return fail(*endpoint_->check_error);
        }
        if (!endpoint_->offered) {
            // An empty pointer means no update is offered; this is a success, not an error.
            co_return std::unique_ptr<OfferedUpdate>();
        }
        // The offer's version is copied now, so a later offer does not change this update.
        co_return std::make_unique<ScriptedUpdate>(endpoint_, *endpoint_->offered);
    }

  private:
    std::shared_ptr<TestUpdates::Endpoint> endpoint_;
};

}  // namespace

TestUpdates::TestUpdates() : endpoint_(std::make_shared<Endpoint>()) {}

void TestUpdates::offer(std::string version) {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->offered = std::move(version);
}

void TestUpdates::offer_nothing() {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->offered.reset();
}

void TestUpdates::fail_checks(std::optional<std::string> error) {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->check_error = std::move(error);
}

void TestUpdates::fail_installs(std::optional<std::string> error) {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->install_error = std::move(error);
}

void TestUpdates::fail_checker(std::optional<std::string> error) {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->checker_error = std::move(error);
}

void TestUpdates::hold() {
    std::scoped_lock lock(endpoint_->mutex);
    endpoint_->holding = true;
}

void TestUpdates::release() {
    std::vector<OneShotSender<bool>> held;
    {
        // Holding ends before the waiters are woken, and the senders are taken out so none is
        // woken twice; sending happens after unlocking.
        std::scoped_lock lock(endpoint_->mutex);
        endpoint_->holding = false;
        held.swap(endpoint_->held);
    }
    for (OneShotSender<bool>& sender : held) {
        sender.send(true);
    }
}

std::size_t TestUpdates::checks() const {
    std::scoped_lock lock(endpoint_->mutex);
    return endpoint_->checks;
}

std::size_t TestUpdates::installs() const {
    std::scoped_lock lock(endpoint_->mutex);
    return endpoint_->installs;
}

std::size_t TestUpdates::waiting() const {
    std::scoped_lock lock(endpoint_->mutex);
    return endpoint_->held.size();
}

std::vector<std::string> TestUpdates::installed() const {
    std::scoped_lock lock(endpoint_->mutex);
    return endpoint_->installed;
}

Result<std::unique_ptr<UpdateChecker>> TestUpdates::make_checker() const {
    std::scoped_lock lock(endpoint_->mutex);
    // The checker error is read only when a checker is made; checkers already made are unaffected
    // by it.
    if (endpoint_->checker_error) {
        return fail(*endpoint_->checker_error);
    }
    return std::make_unique<ScriptedChecker>(endpoint_);
}

}  // namespace corvella_shell::framework::twin
