#pragma once
// The configuration record that the framework is built from.

#include "framework/api/context.hpp"

namespace corvella_shell {

// Builds the record (and remembers the program's version for the pages).
// Runs once, on the context thread.
framework::Context build_app_context();

}  // namespace corvella_shell
