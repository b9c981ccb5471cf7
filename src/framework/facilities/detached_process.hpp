#pragma once
// Starting a helper program (such as the system opener) without a shell and
// without waiting for it. Needs no application: the start-up failure dialog
// uses it before one exists.

#include <string>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

// Starts `argv[0]` (looked up on PATH) with `argv`, without a shell, and
// returns once it runs; a helper thread reaps it when it ends so that it
// never lingers as a zombie.
Status spawn_detached(const std::vector<std::string>& argv);

}  // namespace corvella_shell::framework::facilities
