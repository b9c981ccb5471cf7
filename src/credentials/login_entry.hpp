#pragma once
// Where the saved login is kept: one item of the system's secret store.

#include <string_view>

#include "base/error.hpp"
#include "framework/api/secret_store.hpp"

namespace corvella_shell::credentials {

// The item's service: the application identifier of the built-in
// configuration, held here so that the item's address is this module's.
inline constexpr std::string_view LOGIN_SERVICE = "org.example.corvella-shell";
inline constexpr std::string_view LOGIN_ACCOUNT = "corvella-login";

// The store's entry for the saved login. Opening it does not touch the
// store; each command opens it anew.
Result<framework::SecretEntry> login_entry();

}  // namespace corvella_shell::credentials
