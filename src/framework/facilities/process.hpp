#pragma once
// The process facility: this process's arguments, ending it, and starting
// the installed executable again in its place.

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

// The arguments this process was started with (argv[0] included), as the
// kernel keeps them.
Result<std::vector<std::string>> current_arguments();

// The path of the executable file this process runs. When that file was
// replaced since the start (a self-update renames the new one into place),
// this is the path where the replacement now is, not the old deleted file.
Result<std::filesystem::path> installed_executable();

// Replaces this process by a fresh start of the installed executable with
// the original arguments. Returns only when that cannot be done.
Status restart();

// Ends the process with `code` at once, after flushing standard streams
// (and, in a build with AddressSanitizer, checking for leaks). Static
// destructors do not run: worker threads may still be busy.
[[noreturn]] void exit_process(int code);

}  // namespace corvella_shell::framework::facilities
