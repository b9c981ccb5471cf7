/*
 * Decides whether a page call may run a command. admit_call first refuses on any deny grant whose
 * origin matches. It then collects the allow grants whose origin matches and whose webview or
 * window glob matches the call's labels; an empty collection is a refusal. admission_check wraps
 * this for the bridge and holds a shared pointer, so the table lives as long as the check.
 */
#include "config/permissions/permission_table.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "url/url.hpp"

namespace corvella_shell::permissions {
namespace {

// Local matches local only; a remote grant matches a remote call whose page
// address passes every component of the grant's pattern. An address that
// does not parse matches nothing.
bool origin_matches(const GrantOrigin& grant_origin, const framework::CallOrigin& call_origin) {
    // A local call never matches a remote grant, whatever its address.
    if (const auto* remote = std::get_if<RemoteOrigin>(&grant_origin)) {
        if (call_origin.local) {
            return false;
        }
        const auto address = url::parse(call_origin.url);
        return address.has_value() && remote->pattern->pattern.test(*address);
    }
    return call_origin.local;
}

bool any_glob_matches(const std::vector<url::Glob>& globs, std::string_view label) {
    return std::any_of(globs.begin(), globs.end(),
                       [label](const url::Glob& glob) { return glob.matches(label); });
}

bool grant_applies(const CommandGrant& grant, const framework::CallSite& call) {
    // Either label may match: a call from window "main" passes a corvella-web grant even though
    // that grant's webview list is empty.
    return origin_matches(grant.origin, call.origin) &&
           (any_glob_matches(grant.webview_globs, call.webview_label) ||
            any_glob_matches(grant.window_globs, call.window_label));
}

std::unexpected<Error> refusal(std::string_view command) {
    return fail(fmt::format("Command {} not allowed by ACL", command));
}

}  // namespace

Result<std::vector<const CommandGrant*>> admit_call(const PermissionTable& table,
                                                    const framework::CallSite& call) {
    if (const auto denied = table.denied.find(call.command); denied != table.denied.end()) {
        for (const auto& grant : denied->second) {
            // Deny grants are tested by origin alone, ignoring the window and webview labels.
            if (origin_matches(grant.origin, call.origin)) {
                return refusal(call.command);
            }
        }
    }
    const auto allowed = table.allowed.find(call.command);
    if (allowed == table.allowed.end()) {
        // A command with no allow entry is refused, so commands outside the table are never
        // admitted.
        return refusal(call.command);
    }
    std::vector<const CommandGrant*> admitting;
    for (const auto& grant : allowed->second) {
        if (grant_applies(grant, call)) {
            admitting.push_back(&grant);
        }
    }
    if (admitting.empty()) {
        return refusal(call.command);
    }
    return admitting;
}

framework::AdmissionCheck admission_check(std::shared_ptr<const PermissionTable> table) {
    return [table = std::move(table)](const framework::CallSite& site) {
        return admit_call(*table, site).has_value();
    };
}

}  // namespace corvella_shell::permissions
