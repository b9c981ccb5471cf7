/*
 * Builds the program's permission manifest and its one capability, then resolves them into a
 * PermissionTable. program_manifest makes an allow and a deny entry per program command, and
 * corvella_web_capability refers to the allow entries. resolve_permission_table looks up each
 * referenced entry, compiles grants with grants_of, and appends them to the allowed and denied
 * maps. An unknown permission or an uncompilable pattern or glob aborts the whole resolution.
 */
#include "config/permissions/manifest.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace corvella_shell::permissions {
namespace {

// Every underscore becomes a dash, so "allow" with "credentials_load" gives
// "allow-credentials-load".
std::string entry_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier = fmt::format("{}-{}", prefix, command);
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

// Stops at the first glob that fails and reports its text. An empty list yields an empty vector,
// which matches no label.
Result<std::vector<url::Glob>> compile_globs(const std::vector<std::string>& patterns) {
    std::vector<url::Glob> globs;
    for (const auto& pattern : patterns) {
        auto glob = url::Glob::compile(pattern);
        if (!glob) {
            return fail(fmt::format("label glob {} does not compile", pattern));
        }
        globs.push_back(std::move(*glob));
    }
    return globs;
}

// The grants one capability gives to one command, in table order.
Result<std::vector<CommandGrant>> grants_of(const Capability& capability) {
    auto windows = compile_globs(capability.windows);
    auto webviews = compile_globs(capability.webviews);
    if (!windows || !webviews) {
        // When both lists fail, the window glob error is the one reported.
        return std::unexpected(windows ? webviews.error() : windows.error());
    }
    std::vector<CommandGrant> grants;
    if (capability.local) {
        // The local grant goes in before any remote grant, so admit_call lists it first when both
        // apply.
        grants.push_back(CommandGrant{LocalOrigin{}, *windows, *webviews, std::nullopt});
    }
    for (const auto& remote : capability.remote_urls) {
        auto pattern = url::pattern::compile_console_pattern(remote);
        if (!pattern) {
            return fail(fmt::format("capability {}: pattern {}: {}", capability.identifier, remote,
                                    pattern.error().message));
        }
        grants.push_back(CommandGrant{
            RemoteOrigin{std::make_shared<const url::pattern::ConsolePattern>(std::move(*pattern))},
            *windows, *webviews, std::nullopt});
    }
    return grants;
}

void append_grants(GrantMap& map, const std::vector<std::string>& commands,
                   const std::vector<CommandGrant>& grants) {
    for (const auto& command : commands) {
        auto& list = map[command];
        list.insert(list.end(), grants.begin(), grants.end());
    }
}

}  // namespace

PermissionManifest program_manifest() {
    PermissionManifest manifest;
    for (std::string_view command : PROGRAM_COMMANDS) {
        for (bool allow : {true, false}) {
            // Each command yields two entries, allow first. emplace does not overwrite, so a
            // repeated command name would keep its first pair.
            PermissionEntry entry{entry_identifier(allow ? "allow" : "deny", command), {}, {}};
            (allow ? entry.allows : entry.denies).emplace_back(command);
            manifest.entries.emplace(entry.identifier, std::move(entry));
        }
    }
    return manifest;
}

std::string console_url_pattern(std::string_view service_host) {
    return fmt::format("https://{}/*", service_host);
}

Capability corvella_web_capability(std::string_view service_host) {
    // In order: identifier, window glob "main", no webview globs, local origin on, one remote
    // console pattern, and permissions filled below.
    Capability capability{
        "corvella-web", {"main"}, {}, true, {console_url_pattern(service_host)}, {}};
    for (std::string_view command : PROGRAM_COMMANDS) {
        capability.permissions.push_back(entry_identifier("allow", command));
    }
    return capability;
}

Result<PermissionTable> resolve_permission_table(const PermissionManifest& manifest,
                                                 const std::vector<Capability>& capabilities) {
    PermissionTable table;
    for (const auto& capability : capabilities) {
        for (const auto& permission : capability.permissions) {
            const auto entry = manifest.entries.find(permission);
            // An unknown name fails the whole table rather than being skipped.
            if (entry == manifest.entries.end()) {
                return fail(fmt::format("capability {}: unknown permission {}",
                                        capability.identifier, permission));
            }
            // Compiled once per command, so every grant has its own pattern.
            auto grants = grants_of(capability);
            if (!grants) {
                return std::unexpected(grants.error());
            }
            append_grants(table.allowed, entry->second.allows, *grants);
            append_grants(table.denied, entry->second.denies, *grants);
        }
    }
    return table;
}

Result<PermissionTable> build_permission_table(std::string_view service_host) {
    return resolve_permission_table(program_manifest(), {corvella_web_capability(service_host)});
}

}  // namespace corvella_shell::permissions
