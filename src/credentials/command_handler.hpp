#pragma once
// The page-command dispatcher registered at start-up.

#include "framework/api/command.hpp"

namespace corvella_shell::credentials {

// Takes no command yet: every call is answered by the bridge as unhandled.
inline bool command_handler(const framework::CommandRequest& /*request*/,
                            framework::Responder& /*responder*/) {
    return false;
}

}  // namespace corvella_shell::credentials
