/*
 * Substitutes every occurrence of a key into a new string, copying the text between matches as it
 * goes.
 */
#include "base/replace_all.hpp"

namespace corvella_shell {

std::string replace_all(std::string_view text, std::string_view key, std::string_view value) {
    // An empty key would be found at the same offset forever, since copied_up_to would never
    // advance.
    if (key.empty()) {
        return std::string(text);
    }
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t copied_up_to = 0;
    // Searching resumes in the source after the last match, so matches never overlap: "aaa" with
    // key "aa" and value "b" gives "ba".
    for (std::size_t found = text.find(key); found != std::string_view::npos;
         found = text.find(key, copied_up_to)) {
        replaced.append(text.substr(copied_up_to, found - copied_up_to));
        replaced.append(value);
        copied_up_to = found + key.size();
    }
    replaced.append(text.substr(copied_up_to));
    return replaced;
}

}  // namespace corvella_shell
