/*
 * Keeps secrets in a map keyed by service and account. Each of the three store operations goes
 * through begin, which records the call and returns any failure the test set for it, so a failing
 * call changes no item. The test-side helpers put, item and item_count read or write the map
 * directly, skipping both recording and failures. One mutex guards items, failures and the call
 * log.
 */
#include "framework/testing/test_secret_store.hpp"

namespace corvella_shell::framework::twin {
namespace {

std::unexpected<SecretStoreError> no_entry() {
    return std::unexpected(SecretStoreError{SecretStoreFailure::NoEntry, {}});
}

}  // namespace

// Callers must hold mutex_. The call is logged even when it then fails, and a failure set for an
// operation applies to each later call of it.
std::optional<SecretStoreError> TestSecretStore::begin(SecretOperation operation) {
    calls_.push_back(operation);
    const auto failure = failures_.find(operation);
    if (failure == failures_.end()) {
        return std::nullopt;
    }
    return failure->second;
}

SecretResult<std::string> TestSecretStore::get_bytes(const SecretAddress& address) {
    std::scoped_lock lock(mutex_);
    if (std::optional<SecretStoreError> failure = begin(SecretOperation::Get)) {
        return std::unexpected(*failure);
    }
    const auto found = items_.find(key_of(address));
    if (found == items_.end()) {
        return no_entry();
    }
    return found->second;
}

SecretResult<void> TestSecretStore::set_bytes(const SecretAddress& address,
                                              std::string_view secret) {
    std::scoped_lock lock(mutex_);
    if (std::optional<SecretStoreError> failure = begin(SecretOperation::Set)) {
        return std::unexpected(*failure);
    }
    // Overwrites any existing item at the same service and account.
    items_[key_of(address)] = std::string(secret);
    return {};
}

SecretResult<void> TestSecretStore::remove(const SecretAddress& address) {
    std::scoped_lock lock(mutex_);
    if (std::optional<SecretStoreError> failure = begin(SecretOperation::Delete)) {
        return std::unexpected(*failure);
    }
    // Removing an absent item reports NoEntry, just as getting one does.
    if (items_.erase(key_of(address)) == 0) {
        return no_entry();
    }
    return {};
}

void TestSecretStore::put(const SecretAddress& address, std::string bytes) {
    std::scoped_lock lock(mutex_);
    items_[key_of(address)] = std::move(bytes);
}

std::optional<std::string> TestSecretStore::item(const SecretAddress& address) const {
    std::scoped_lock lock(mutex_);
    const auto found = items_.find(key_of(address));
    if (found == items_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::size_t TestSecretStore::item_count() const {
    std::scoped_lock lock(mutex_);
    return items_.size();
}

void TestSecretStore::fail(SecretOperation operation, SecretStoreError error) {
    std::scoped_lock lock(mutex_);
    failures_[operation] = std::move(error);
}

std::vector<SecretOperation> TestSecretStore::calls() const {
    std::scoped_lock lock(mutex_);
    return calls_;
}

}  // namespace corvella_shell::framework::twin
