#pragma once
// The host parser: domains, IPv4 and IPv6 addresses and opaque hosts, each
// returned in its serialised form. Internal to the URL library.

#include <optional>
#include <string>
#include <string_view>

namespace corvella_shell::url::detail {

// ASCII that cannot stand in an opaque host: what would end the host or
// read as another part of the URL (byte by byte; non-ASCII bytes pass).
bool is_forbidden_host_code_point(char c);
// The stricter set for domains: the above plus C0 controls, "%" and DEL.
bool is_forbidden_domain_code_point(char c);

// Parses a host as the URL Standard's host parser does and returns its
// serialisation ("example.com", "192.0.2.1", "[::1]", or an opaque host).
// `is_opaque` is true for the hosts of non-special URLs.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace corvella_shell::url::detail
