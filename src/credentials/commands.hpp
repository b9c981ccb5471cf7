#pragma once
// The saved login's three page commands, callable only from the console's
// login page in the main window, and the handler the application registers
// for page commands.

#include "framework/api/command.hpp"

namespace corvella_shell::credentials {

// Runs "credentials_load", "credentials_save" and "credentials_clear" (the
// whole name, byte for byte), which answer the page exactly once, and
// returns true. Any other name: returns false without answering, so that
// the bridge answers as for any command that no handler takes.
bool command_handler(const framework::CommandRequest& request, framework::Responder& responder);

// Resolves with the saved login ({"phone":...,"password":...}) or null: null
// also for a stored text that does not read or validate, which stays
// stored. Rejects with the store's text on any other store failure.
void credentials_load(const framework::CommandRequest& request, framework::Responder& responder);

// Stores the arguments "phone" and "password" (both strings) as the saved
// login, replacing any earlier one, and resolves with null. Rejects, with
// nothing stored, for a page other than the login page or an invalid
// record; with the store's text when storing fails.
void credentials_save(const framework::CommandRequest& request, framework::Responder& responder);

// Removes the saved login; resolves with null, also when there was none.
void credentials_clear(const framework::CommandRequest& request, framework::Responder& responder);

}  // namespace corvella_shell::credentials
