#pragma once
// The secret store on the Secret Service (gnome-keyring, KeePassXC, ...).
//
// Items live in the user's default collection and are found there by two
// attributes, "service" and "account", whatever program made them. Every
// call opens its own connection to the service and keeps nothing. When the
// collection is locked, the service asks the user to unlock it; a prompt
// that is refused leaves the store out of reach (NoAccess).

#include "framework/api/secret_store.hpp"

namespace corvella_shell::framework::secret_service {

class SecretServiceStore final : public SecretStore {
  public:
    SecretResult<std::string> get_bytes(const SecretAddress& address) override;
    // Replaces the secret of every item with this address; creates one when
    // there is none.
    SecretResult<void> set_bytes(const SecretAddress& address, std::string_view secret) override;
    // Deletes every item with this address.
    SecretResult<void> remove(const SecretAddress& address) override;
};

}  // namespace corvella_shell::framework::secret_service
