/*
 * Implements the error texts and the entry operations. Each operation looks up the linked
 * platform's store anew and passes the entry's address through. Only get_secret adds a check of
 * its own, on the bytes it gets back.
 */
#include "framework/api/secret_store.hpp"

#include "base/utf8.hpp"
#include "framework/api/platform.hpp"

namespace corvella_shell::framework {

std::string SecretStoreError::display() const {
    switch (kind) {
        case SecretStoreFailure::NoEntry:
            return "No matching entry found in secure storage";
        case SecretStoreFailure::NoAccess:
            return "Couldn't access platform secure storage: " + detail;
        case SecretStoreFailure::BadEncoding:
            return "Data is not UTF-8 encoded";
        case SecretStoreFailure::Other:
            break;
    }
    return "Platform secure storage failure: " + detail;
}

Result<SecretEntry> SecretEntry::open(std::string service, std::string account) {
    // Either empty part fails with a plain Result error rather than a SecretStoreError, and the
    // store is never touched.
    if (service.empty() || account.empty()) {
        return fail("a secret-store entry needs a service and an account");
    }
    return SecretEntry(SecretAddress{std::move(service), std::move(account)});
}

SecretResult<std::string> SecretEntry::get_secret() const {
    SecretResult<std::string> bytes = secret_store().get_bytes(address_);
    // A store error passes through unchanged. Only bytes that actually arrived are checked, and
    // invalid UTF-8 replaces them with BadEncoding carrying an empty detail.
    if (bytes && !is_valid_utf8(*bytes)) {
        return std::unexpected(SecretStoreError{SecretStoreFailure::BadEncoding, {}});
    }
    return bytes;
}

SecretResult<void> SecretEntry::set_secret(std::string_view secret) const {
    return secret_store().set_bytes(address_, secret);
}

SecretResult<void> SecretEntry::delete_secret() const {
    return secret_store().remove(address_);
}

SecretStore& secret_store() {
    return platform().secret_store();
}

}  // namespace corvella_shell::framework
