#pragma once
// The user's preferred UI languages, most preferred first.

#include <string>
#include <vector>

namespace corvella_shell::ui_text {

// Read from the environment on every call, as GLib's language list is made:
// the first non-empty of LANGUAGE, LC_ALL, LC_MESSAGES and LANG, split at
// ":"; each entry loses its codeset (".UTF-8") and modifier ("@euro"), and
// "C" and "POSIX", which name no language, are left out. Unlike GLib's list
// it is not cached, so a changed setting reaches the next caller, and it
// holds no fallback variants of the entries.
std::vector<std::string> preferred_languages();

}  // namespace corvella_shell::ui_text
