#pragma once
// The twin's secret store: items in memory, every call recorded, and each
// operation able to fail in any of the store's ways, as a locked keyring or
// a missing service would make it fail.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/api/secret_store.hpp"

namespace corvella_shell::framework::twin {

enum class SecretOperation { Get, Set, Delete };

class TestSecretStore final : public SecretStore {
  public:
    SecretResult<std::string> get_bytes(const SecretAddress& address) override;
    SecretResult<void> set_bytes(const SecretAddress& address, std::string_view secret) override;
    SecretResult<void> remove(const SecretAddress& address) override;

    // An item as another program may have left it (any bytes).
    void put(const SecretAddress& address, std::string bytes);
    // The item's bytes; nothing when there is no such item.
    std::optional<std::string> item(const SecretAddress& address) const;
    std::size_t item_count() const;
    // From now on `operation` fails with `error`, touching nothing.
    void fail(SecretOperation operation, SecretStoreError error);
    // Every call so far, in order.
    std::vector<SecretOperation> calls() const;

  private:
    using Key = std::pair<std::string, std::string>;
    static Key key_of(const SecretAddress& address) { return {address.service, address.account}; }
    // Records the call; the failure set for it, if any.
    std::optional<SecretStoreError> begin(SecretOperation operation);

    mutable std::mutex mutex_;
    std::map<Key, std::string> items_;
    std::map<SecretOperation, SecretStoreError> failures_;
    std::vector<SecretOperation> calls_;
};

}  // namespace corvella_shell::framework::twin
