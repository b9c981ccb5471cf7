#pragma once
// The console's address, parsed: what the main window opens and what the
// saved login's commands compare the calling page with.

#include <optional>

#include "base/panic.hpp"
#include "config/service_settings.hpp"
#include "url/url.hpp"

namespace corvella_shell {

// console_url, parsed anew on every call. Panics with "valid default
// remote" should the built-in address not parse.
inline url::Url default_remote() {
    std::optional<url::Url> remote = url::parse(console_url);
    if (!remote) {
        panic("valid default remote");
    }
    return *std::move(remote);
}

}  // namespace corvella_shell
