#pragma once
// The encoding callbacks: each puts a fixed piece of a component's pattern
// (or an input value) into the form the URL parser gives that component, so
// that patterns and parsed addresses compare as equals.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::url::pattern {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// `protocol` (may be empty) decides which port is the default one.
Result<std::string> canonicalize_port(std::string_view value, std::string_view protocol = {});
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace corvella_shell::url::pattern
