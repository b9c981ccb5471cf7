#pragma once
// Filling placeholders in texts and scripts.

#include <string>
#include <string_view>

namespace corvella_shell {

// Replaces every non-overlapping `key` of `text`, left to right, by `value`.
// Inserted values are not scanned again, so a key inside `value` stays in the
// output. An empty key matches nothing.
std::string replace_all(std::string_view text, std::string_view key, std::string_view value);

}  // namespace corvella_shell
