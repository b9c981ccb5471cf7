#pragma once
// Which page may call which of the program's native commands: the table the
// command bridge consults for every page call, built once at start-up and
// never changed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "framework/api/admission.hpp"
#include "url/glob.hpp"
#include "url/pattern/console_pattern.hpp"

namespace corvella_shell::permissions {

// The calling page was served from the program's embedded files.
struct LocalOrigin {};

// The calling page's address must match the compiled pattern.
struct RemoteOrigin {
    // Shared only so that the table stays copyable; each grant compiles its
    // own pattern.
    std::shared_ptr<const url::pattern::ConsolePattern> pattern;
};

using GrantOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// One admission of one command.
struct CommandGrant {
    GrantOrigin origin;
    std::vector<url::Glob> window_globs;
    std::vector<url::Glob> webview_globs;
    // A reference into PermissionTable::scopes; none in this program.
    std::optional<std::string> scope;
};

// Command names compare exactly: "Credentials_load" is not "credentials_load".
using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using ScopeMap = std::map<std::string, std::vector<std::string>, std::less<>>;

struct PermissionTable {
    GrantMap allowed;
    // A matching grant here refuses the command, whatever `allowed` says.
    GrantMap denied;
    ScopeMap scopes;
    ScopeMap facility_scopes;
};

// The grants that admit the call, in table order, or the refusal whose text
// the page's promise is rejected with: "Command <name> not allowed by ACL".
Result<std::vector<const CommandGrant*>> admit_call(const PermissionTable& table,
                                                    const framework::CallSite& call);

// The command bridge's view of the table: true admits the call.
framework::AdmissionCheck admission_check(std::shared_ptr<const PermissionTable> table);

}  // namespace corvella_shell::permissions
