#pragma once
// The start script template that every main-frame document receives. Its text
// lives in start_script.js and is built into the program.

#include <string>
#include <string_view>

namespace corvella_shell {

// Holds "__LAUNCH__", "__VERSION__", "__PLATFORM__" and "__REMOTE__" once
// each, where a JavaScript string literal belongs.
extern const std::string_view START_SCRIPT;

// The platform text handed to pages: this build's own. The start script
// restores the native print only for "macos", whose framework script takes
// it away; on Linux the webview keeps its own print.
inline constexpr std::string_view START_SCRIPT_PLATFORM = "linux";

// START_SCRIPT with its four placeholders replaced, in the order launch,
// version, platform, remote, by the values written as JSON string literals.
std::string fill_start_script(std::string_view launch, std::string_view version,
                              std::string_view platform, std::string_view remote);

}  // namespace corvella_shell
