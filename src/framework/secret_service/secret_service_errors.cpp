#include "framework/secret_service/secret_service_errors.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <optional>
#include <string>
#include <string_view>

#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::secret_service {
namespace {

bool is_unreachable_bus_error(int code) {
    switch (code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_BAD_ADDRESS:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return true;
        default:
            // The bus could not start the service.
            return code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED && code <= G_DBUS_ERROR_SPAWN_NO_MEMORY;
    }
}

// The message without the "GDBus.Error:<name>: " prefix of a remote error;
// "error code <code>" when the library gave none.
std::string message_of(const GError& error) {
    GErrorPtr copy(g_error_copy(&error));
    g_dbus_error_strip_remote_error(copy.get());
    if (copy->message == nullptr || *copy->message == '\0') {
        return "error code " + std::to_string(error.code);
    }
    return copy->message;
}

// The Secret Service's own error names, as the service sends them. GDBus
// turns them into SECRET_ERROR codes only once libsecret has registered its
// error domain, which nothing guarantees before the first error arrives.
std::optional<SecretStoreFailure> remote_failure_kind(const GError& error) {
    if (!g_dbus_error_is_remote_error(&error)) {
        return std::nullopt;
    }
    GCharPtr name(g_dbus_error_get_remote_error(&error));
    const std::string_view remote = name ? name.get() : "";
    if (remote == "org.freedesktop.Secret.Error.IsLocked") {
        return SecretStoreFailure::NoAccess;
    }
    if (remote == "org.freedesktop.Secret.Error.NoSuchObject") {
        return SecretStoreFailure::NoEntry;
    }
    return std::nullopt;
}

}  // namespace

SecretStoreFailure failure_kind(const GError& error) {
    if (std::optional<SecretStoreFailure> kind = remote_failure_kind(error)) {
        return *kind;
    }
    if (error.domain == SECRET_ERROR) {
        if (error.code == SECRET_ERROR_IS_LOCKED) {
            return SecretStoreFailure::NoAccess;
        }
        if (error.code == SECRET_ERROR_NO_SUCH_OBJECT) {
            return SecretStoreFailure::NoEntry;
        }
        return SecretStoreFailure::Other;
    }
    if (error.domain == G_IO_ERROR && error.code == G_IO_ERROR_CANCELLED) {
        return SecretStoreFailure::NoAccess;
    }
    if (error.domain == G_DBUS_ERROR && is_unreachable_bus_error(error.code)) {
        return SecretStoreFailure::NoAccess;
    }
    return SecretStoreFailure::Other;
}

SecretStoreError store_error(const GError& error) {
    return store_error(failure_kind(error), message_of(error));
}

SecretStoreError store_error(SecretStoreFailure kind, std::string detail) {
    return SecretStoreError{kind, std::move(detail)};
}

}  // namespace corvella_shell::framework::secret_service
