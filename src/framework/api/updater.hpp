#pragma once
// The self-update facility as the program uses it. One checker serves one
// check: it asks the update endpoint whether a version newer than the
// running one is offered; an offered update is then downloaded, its
// signature verified and the new executable installed in place of the
// running one, which keeps running the old version until it restarts.
//
// Errors carry display texts. One of them has a form callers look for: when
// the executable's folder cannot be written (a system-wide install), the
// installation fails with READONLY_FOLDER_ERROR_PREFIX followed by the
// offered version, and nothing is downloaded.

#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::framework {

inline constexpr std::string_view READONLY_FOLDER_ERROR_PREFIX = "portable-readonly:";

class OfferedUpdate {
  public:
    virtual ~OfferedUpdate() = default;
    // The offered version as semantic-version text, such as "1.1.0".
    virtual const std::string& version() const = 0;
    // Downloads, verifies and installs the update; nothing is installed
    // when anything fails.
    virtual Task<Status> download_and_install() = 0;
};

class UpdateChecker {
  public:
    virtual ~UpdateChecker() = default;
    // The offered update, or null when the running version is the newest.
    virtual Task<Result<std::unique_ptr<OfferedUpdate>>> check() = 0;
};

}  // namespace corvella_shell::framework
