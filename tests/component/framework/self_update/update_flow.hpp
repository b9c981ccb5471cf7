#pragma once
// One update from check to install, driven on a runtime of its own, as the
// tests and the kill probe need it.

#include <chrono>
#include <memory>
#include <string>

#include "framework/api/updater.hpp"

namespace corvella_shell::framework::testing_support {

// "no update", "installed <version>", "error: <text>", or "timed out" when
// the flow has not ended within `limit`.
std::string check_and_install(std::unique_ptr<UpdateChecker> checker,
                              std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace corvella_shell::framework::testing_support
