#pragma once
// The twin's self-update facility: an update endpoint that the test
// scripts. Every check is one request to it, every install of an offered
// update one more; while held, requests wait at the endpoint until the test
// releases them, which is how a test looks at a check "still downloading".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "framework/api/updater.hpp"

namespace corvella_shell::framework::twin {

class TestUpdates {
  public:
    TestUpdates();

    // What checks find from now on: a newer version, or nothing newer (the
    // start).
    void offer(std::string version);
    void offer_nothing();
    // Checks, installs or the building of a checker fail with `error` from
    // now on (until the next call of the same kind with nothing).
    void fail_checks(std::optional<std::string> error);
    void fail_installs(std::optional<std::string> error);
    void fail_checker(std::optional<std::string> error);

    // Requests from now on wait until release(); release() lets every
    // waiting one go on (with the script in force then) and stops holding.
    void hold();
    void release();

    // Requests made so far: checks and installs.
    std::size_t checks() const;
    std::size_t installs() const;
    std::size_t waiting() const;
    // The versions installed, in order.
    std::vector<std::string> installed() const;

    // For the twin's application.
    Result<std::unique_ptr<UpdateChecker>> make_checker() const;

    // The state that the checkers and offered updates it made share.
    struct Endpoint;

  private:
    std::shared_ptr<Endpoint> endpoint_;
};

}  // namespace corvella_shell::framework::twin
