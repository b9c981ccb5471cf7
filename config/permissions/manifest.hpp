#pragma once
// The program's own permission manifest and the one capability that grants
// from it, resolved into the PermissionTable at start-up.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "config/permissions/permission_table.hpp"
#include "credentials/command_names.hpp"

namespace corvella_shell::permissions {

// The program's page commands, the only ones a page may ever be granted.
inline constexpr auto& PROGRAM_COMMANDS = credentials::COMMAND_NAMES;

struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allows;
    std::vector<std::string> denies;
};

// Entries by identifier; the program's manifest has no default set and no
// named sets.
struct PermissionManifest {
    std::vector<std::string> default_set;
    std::map<std::string, std::vector<std::string>, std::less<>> named_sets;
    std::map<std::string, PermissionEntry, std::less<>> entries;
};

// Who a capability's permissions are granted to.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    // Pages of the program's embedded files.
    bool local = false;
    // URL-pattern constructor texts of the remote pages.
    std::vector<std::string> remote_urls;
    std::vector<std::string> permissions;
};

// "allow-credentials-load" / "deny-credentials-load" and so on: one pair per
// program command.
PermissionManifest program_manifest();

// "https://<service host>/*".
std::string console_url_pattern(std::string_view service_host);

// "corvella-web": the three allow- entries, for the embedded pages and the
// console's pages, in the window labelled "main".
Capability corvella_web_capability(std::string_view service_host);

// Resolves the capabilities into grants: per command, a local grant first
// when the capability names the local origin, then one remote grant per
// pattern, each compiled here. Fails on an unknown permission or a pattern
// or glob that does not compile.
Result<PermissionTable> resolve_permission_table(const PermissionManifest& manifest,
                                                 const std::vector<Capability>& capabilities);

// The table of this program for the given service host.
Result<PermissionTable> build_permission_table(std::string_view service_host);

}  // namespace corvella_shell::permissions
