#pragma once
// Starting a helper program (such as the system opener) without a shell and
// without waiting for it.

#include <string>
#include <vector>

#include "framework/core/error.hpp"

namespace corvella_shell {

// Starts `program` (looked up on PATH) with `arguments` as a child process
// and returns at once. The child is reaped in the background so that it never
// lingers as a zombie.
Status start_detached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace corvella_shell
