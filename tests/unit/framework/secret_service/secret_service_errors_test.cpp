/*
 * Checks how GLib errors from the secret store are sorted into SecretStoreFailure kinds and turned
 * into SecretStoreError values with a display text. One table test builds a GError for each domain
 * and code through GErrorPtr, then compares failure_kind and the detail that store_error keeps. A
 * second test builds D-Bus remote errors from bus error names. It shows that the bus prefix is
 * dropped from the message, that unmapped names fall to Other, and that an empty message is
 * replaced by a code text.
 */
#include "framework/secret_service/secret_service_errors.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::secret_service {
namespace {

// One table row: an error domain and a code that together name a failure, and the kind that
// failure_kind must give for it.
struct Case {
    GQuark domain;
    int code;
    SecretStoreFailure kind;
};

TEST(SecretServiceErrorsTest, EachErrorFallsIntoItsRow) {
    // Locked, cancelled and the D-Bus cases where the service can't be reached, refuses access or
    // can't be started count as NoAccess. A missing object is NoEntry. Protocol errors,
    // duplicates, no reply, timeouts, unknown methods and plain failures fall to Other.
    const Case cases[] = {
        {SECRET_ERROR, SECRET_ERROR_IS_LOCKED, SecretStoreFailure::NoAccess},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_NO_SERVER, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED, SecretStoreFailure::NoAccess},
        {G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_NO_MEMORY, SecretStoreFailure::NoAccess},
        {SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, SecretStoreFailure::NoEntry},
        {SECRET_ERROR, SECRET_ERROR_PROTOCOL, SecretStoreFailure::Other},
        {SECRET_ERROR, SECRET_ERROR_ALREADY_EXISTS, SecretStoreFailure::Other},
        {G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, SecretStoreFailure::Other},
        {G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT, SecretStoreFailure::Other},
        {G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, SecretStoreFailure::Other},
        {G_IO_ERROR, G_IO_ERROR_FAILED, SecretStoreFailure::Other},
    };
    for (const Case& c : cases) {
        GErrorPtr error(g_error_new_literal(c.domain, c.code, "message"));
        // The streamed domain name and code identify which row failed, since the whole table runs
        // inside one test.
        EXPECT_EQ(failure_kind(*error), c.kind) << g_quark_to_string(c.domain) << " " << c.code;
        // Every row uses the same message, so this pins that the detail is the GError's message
        // whatever the kind.
        EXPECT_EQ(store_error(*error).detail, "message");
    }
}

// The service's own error names count whether or not libsecret has
// registered them yet (its error domain is registered on first use).
TEST(SecretServiceErrorsTest, ARemoteErrorKeepsItsMessageWithoutTheBusPrefix) {
    // The GError built here can carry the bus error name ahead of the text. display() must show
    // only the text after the NoAccess lead-in.
    GErrorPtr locked(g_dbus_error_new_for_dbus_error("org.freedesktop.Secret.Error.IsLocked",
                                                     "Cannot get secret of a locked object"));
    const SecretStoreError error = store_error(*locked);
    EXPECT_EQ(error.kind, SecretStoreFailure::NoAccess);
    EXPECT_EQ(error.display(),
              "Couldn't access platform secure storage: Cannot get secret of a locked object");
    GErrorPtr gone(
        g_dbus_error_new_for_dbus_error("org.freedesktop.Secret.Error.NoSuchObject", "gone"));
    // The bus name for a missing object maps to NoEntry, the same as SECRET_ERROR_NO_SUCH_OBJECT
    // in the table.
    EXPECT_EQ(failure_kind(*gone), SecretStoreFailure::NoEntry);

    // A bus name that nothing maps lands in Other, and its display() lead-in differs from the
    // NoAccess one.
    GErrorPtr unknown(g_dbus_error_new_for_dbus_error("org.example.Strange", "odd"));
    EXPECT_EQ(store_error(*unknown).display(), "Platform secure storage failure: odd");
    GErrorPtr silent(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, ""));
    // An empty message gives way to the code. G_IO_ERROR_FAILED is 0, hence "error code 0".
    EXPECT_EQ(store_error(*silent).detail, "error code 0");
}

}  // namespace
}  // namespace corvella_shell::framework::secret_service
