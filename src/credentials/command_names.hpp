#pragma once
// The page commands of the saved login: the only commands a page may ever be
// granted, so the permission manifest takes its list from here.

#include <string_view>

namespace corvella_shell::credentials {

inline constexpr std::string_view CREDENTIALS_LOAD = "credentials_load";
inline constexpr std::string_view CREDENTIALS_SAVE = "credentials_save";
inline constexpr std::string_view CREDENTIALS_CLEAR = "credentials_clear";

// In the order the manifest lists them.
inline constexpr std::string_view COMMAND_NAMES[] = {CREDENTIALS_CLEAR, CREDENTIALS_LOAD,
                                                     CREDENTIALS_SAVE};

}  // namespace corvella_shell::credentials
