/*
 * Serves the saved login's page commands: command_handler finds the command by name in a fixed
 * table and runs it, and each command answers the responder once. Load and clear first go through
 * entry_for_login_page, which checks the calling page and then opens the store entry. Save checks
 * its two arguments, then the page, then validates and writes the record, and only then opens the
 * entry. Load parses and validates the stored text and resolves with it rewritten by
 * write_saved_login.
 */
#include "credentials/commands.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "credentials/command_names.hpp"
#include "credentials/login_entry.hpp"
#include "credentials/login_page.hpp"
#include "credentials/saved_login.hpp"

namespace corvella_shell::credentials {
namespace {

using framework::CommandRequest;
using framework::Responder;
using framework::SecretEntry;
using framework::SecretResult;
using framework::SecretStoreFailure;

void reject_with(Responder& responder, std::string_view text) {
    responder.reject(std::string(text));
}

// The entry of a call from the login page; otherwise the call has been
// rejected and nothing is returned. Nothing reaches the store before this.
std::optional<SecretEntry> entry_for_login_page(const CommandRequest& request,
                                                Responder& responder) {
    // The page check comes first, so a call from any other page is rejected before the store entry
    // is even opened.
    if (std::optional<std::string> refused = require_login_page(request)) {
        reject_with(responder, *refused);
        return std::nullopt;
    }
    Result<SecretEntry> entry = login_entry();
    if (!entry) {
        reject_with(responder, entry.error().display());
        return std::nullopt;
    }
    return *std::move(entry);
}

// A missing item answers null; any other failure rejects with its text.
template <typename T>
void reject_or_resolve_null(Responder& responder, const SecretResult<T>& failed) {
    // Only NoEntry counts as an empty result: for load it means nothing was saved, and for clear
    // that there was nothing to remove.
    if (failed.error().kind == SecretStoreFailure::NoEntry) {
        responder.resolve(nullptr);
    } else {
        reject_with(responder, failed.error().display());
    }
}

}  // namespace

bool command_handler(const CommandRequest& request, Responder& responder) {
    using Command = void (*)(const CommandRequest&, Responder&);
    // Same names as COMMAND_NAMES, compared exactly, so a name that differs in case or has extra
    // spaces falls through to false.
    static constexpr std::pair<std::string_view, Command> commands[] = {
        {CREDENTIALS_CLEAR, credentials_clear},
        {CREDENTIALS_LOAD, credentials_load},
        {CREDENTIALS_SAVE, credentials_save},
    };
    for (const auto& [name, command] : commands) {
        if (request.command == name) {
            command(request, responder);
            return true;
        }
    }
    return false;
}

void credentials_load(const CommandRequest& request, Responder& responder) {
    std::optional<SecretEntry> entry = entry_for_login_page(request, responder);
    if (!entry) {
        return;
    }
    SecretResult<std::string> secret = entry->get_secret();
    if (!secret) {
        reject_or_resolve_null(responder, secret);
        return;
    }
    // A text that does not read or validate is not a saved login; it stays
    // in the store until a save replaces it or a clear removes it.
    Result<SavedLogin> login = read_saved_login(*secret);
    // validate_saved_login returns a message for an invalid record, so a value here means invalid:
    // a stored phone of ten digits, for example, resolves null.
    if (!login || validate_saved_login(*login)) {
        responder.resolve(nullptr);
        return;
    }
    // The record is written afresh rather than returning *secret, so the page gets only phone and
    // password in object form, even when the stored text had extra members or the array form.
    std::string text;
    write_saved_login(*login, text);
    responder.resolve_json_text(std::move(text));
}

void credentials_save(const CommandRequest& request, Responder& responder) {
    // Argument errors are reported before the page is checked, so a call from another page with a
    // missing argument rejects with the argument's error.
    Result<std::string> phone = request.string_arg("phone");
    if (!phone) {
        reject_with(responder, phone.error().display());
        return;
    }
    Result<std::string> password = request.string_arg("password");
    if (!password) {
        reject_with(responder, password.error().display());
        return;
    }
    if (std::optional<std::string> refused = require_login_page(request)) {
        reject_with(responder, *refused);
        return;
    }
    const SavedLogin login{std::move(*phone), std::move(*password)};
    // Validation and writing happen before the entry is opened, so an invalid record never reaches
    // the store.
    if (std::optional<std::string_view> invalid = validate_saved_login(login)) {
        reject_with(responder, *invalid);
        return;
    }
    std::string text;
    write_saved_login(login, text);
    Result<SecretEntry> entry = login_entry();
    if (!entry) {
        reject_with(responder, entry.error().display());
        return;
    }
    if (SecretResult<void> stored = entry->set_secret(text); !stored) {
        reject_with(responder, stored.error().display());
        return;
    }
    responder.resolve(nullptr);
}

void credentials_clear(const CommandRequest& request, Responder& responder) {
    std::optional<SecretEntry> entry = entry_for_login_page(request, responder);
    if (!entry) {
        return;
    }
    if (SecretResult<void> removed = entry->delete_secret(); !removed) {
        reject_or_resolve_null(responder, removed);
        return;
    }
    responder.resolve(nullptr);
}

}  // namespace corvella_shell::credentials
