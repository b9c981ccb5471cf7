#pragma once
// The system's secret store: items addressed by a service and an account,
// each holding one text secret.
//
// Opening an entry only names the item; every get, set or delete goes to
// the store anew and keeps nothing afterwards. The calls block (a locked
// store may ask the user to unlock it first), so make them off the main
// thread. On GTK the store is the Secret Service (the user's default
// collection); in the testing twin an in-memory one.

#include <expected>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework {

// How a store operation failed. Each kind has its own text (see display).
enum class SecretStoreFailure {
    // No item has this service and account.
    NoEntry,
    // The store cannot be reached or used: no service, a locked collection
    // that the user did not unlock, a refused prompt.
    NoAccess,
    // The stored bytes are not UTF-8 (get only).
    BadEncoding,
    // Any other failure of the store.
    Other,
};

struct SecretStoreError {
    SecretStoreFailure kind = SecretStoreFailure::Other;
    // The library's own message (NoAccess and Other).
    std::string detail;

    // "No matching entry found in secure storage", "Couldn't access platform
    // secure storage: <detail>", "Data is not UTF-8 encoded" or "Platform
    // secure storage failure: <detail>".
    std::string display() const;
};

template <typename T>
using SecretResult = std::expected<T, SecretStoreError>;

// The address of one item.
struct SecretAddress {
    std::string service;
    std::string account;
};

// What a platform implements. The secret is bytes here; SecretEntry checks
// that they are text.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    virtual SecretResult<std::string> get_bytes(const SecretAddress& address) = 0;
    // Replaces the secret of the item when there is one, otherwise creates it.
    virtual SecretResult<void> set_bytes(const SecretAddress& address, std::string_view secret) = 0;
    virtual SecretResult<void> remove(const SecretAddress& address) = 0;
};

// One item of the platform's store, by service and account.
class SecretEntry {
  public:
    // Names the item without touching the store. Fails when the service or
    // the account is empty: such an entry would match every item.
    static Result<SecretEntry> open(std::string service, std::string account);

    const SecretAddress& address() const { return address_; }

    // The secret as text; BadEncoding when the stored bytes are not UTF-8.
    SecretResult<std::string> get_secret() const;
    SecretResult<void> set_secret(std::string_view secret) const;
    SecretResult<void> delete_secret() const;

  private:
    explicit SecretEntry(SecretAddress address) : address_(std::move(address)) {}

    SecretAddress address_;
};

// The linked platform's store.
SecretStore& secret_store();

}  // namespace corvella_shell::framework
