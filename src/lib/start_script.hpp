#pragma once
// The start script template that every main-frame document receives. Its text
// lives in start_script.js and is built into the program.

#include <string_view>

namespace corvella_shell {

// Holds "__LAUNCH__", "__VERSION__", "__PLATFORM__" and "__REMOTE__" once
// each, where a JavaScript string literal belongs.
extern const std::string_view START_SCRIPT;

}  // namespace corvella_shell
