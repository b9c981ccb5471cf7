#pragma once
// The program's version as pages and dialogs show it, taken from the
// built-in configuration record once it is built.

#include <string>

namespace corvella_shell {

// Called once by start-up with the configuration record's version, before
// the application is built and before any window exists.
void remember_app_version(std::string version_text);

// The remembered version text, such as "1.0.9"; empty before start-up set it.
const std::string& app_version();

}  // namespace corvella_shell
