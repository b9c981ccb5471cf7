#pragma once
// How the Secret Service's errors map onto the secret store's failures.

#include <glib.h>

#include "framework/api/secret_store.hpp"

namespace corvella_shell::framework::secret_service {

// The failure kind of a libsecret or D-Bus error:
// - NoEntry: the object asked for is gone (SECRET_ERROR_NO_SUCH_OBJECT, or
//   the service's org.freedesktop.Secret.Error.NoSuchObject), as when another
//   program deleted the item between the search and the call;
// - NoAccess: the store is locked (SECRET_ERROR_IS_LOCKED, or the service's
//   org.freedesktop.Secret.Error.IsLocked), a prompt was
//   dismissed (G_IO_ERROR_CANCELLED), or the bus has no such service or
//   refuses us (G_DBUS_ERROR: service unknown, name without owner, no server,
//   bad address, disconnected, access denied, authentication failed, any
//   failure to start the service);
// - Other: everything else (protocol errors, timeouts, unknown methods...).
SecretStoreFailure failure_kind(const GError& error);

// The store error for `error`, carrying its message.
SecretStoreError store_error(const GError& error);

// A store error of `kind` with a message of ours.
SecretStoreError store_error(SecretStoreFailure kind, std::string detail);

}  // namespace corvella_shell::framework::secret_service
