/*
 * Opens addresses and files, and shows a file in the file manager, on behalf of the application.
 * open_url and open_path start xdg-open detached through spawn_detached with a single argument.
 * reveal_item_in_dir resolves the path, asks the session's file manager over D-Bus to show it
 * selected, and when that fails in any way opens the containing folder through open_path instead.
 */
#include "framework/facilities/opener.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include <memory>
#include <string>

#include "framework/facilities/detached_process.hpp"
#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::facilities {
namespace {

constexpr const char* open_command = "xdg-open";
// Milliseconds the blocking ShowItems call waits for the file manager before giving up.
constexpr int show_items_timeout_ms = 5000;

// Asks the desktop's file manager to show `path` selected.
Status show_in_file_manager(const std::filesystem::path& path) {
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    // The error wrapper frees the GError on every return path, whether or not one was set.
    GErrorPtr error(raw_error);
    if (!bus) {
        return fail(fmt::format("no session bus: {}", error ? error->message : "unknown"));
    }
    // g_filename_to_uri accepts only an absolute path; the canonical path from reveal_item_in_dir
    // is one.
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
        return fail(fmt::format("cannot make an address of {}", path.string()));
    }
    // A null-terminated array for the "^as" argument; the following empty string fills the call's
    // second argument.
    const gchar* items[] = {uri.get(), nullptr};
    raw_error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms, nullptr, &raw_error));
    // raw_error was cleared before the call, so the wrapper takes only an error from this call.
    error.reset(raw_error);
    if (!reply) {
        return fail(fmt::format("ShowItems failed: {}", error ? error->message : "unknown"));
    }
    return {};
}

}  // namespace

Status XdgOpener::open_url(std::string_view address) {
    // An address starting with '-' would be read by xdg-open as an option.
    if (address.empty() || address.front() == '-') {
        return fail(fmt::format("refusing to open \"{}\"", address));
    }
    return spawn_detached({open_command, std::string(address)});
}

Status XdgOpener::open_path(const std::filesystem::path& path) {
    if (path.empty()) {
        return fail("refusing to open an empty path");
    }
    std::error_code error;
    // An absolute path never starts with '-', so a file named "-x" becomes "/cwd/-x" and cannot be
    // taken for an option.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return fail(fmt::format("cannot open {}: {}", path.string(), error.message()));
    }
    return spawn_detached({open_command, absolute.string()});
}

Status XdgOpener::reveal_item_in_dir(const std::filesystem::path& path) {
    // The item the file manager selects is the file itself, links followed;
    // a file that is gone has nothing to show.
    std::error_code error;
    const std::filesystem::path canonical =
        path.empty() ? path : std::filesystem::canonical(path, error);
    if (error || path.empty()) {
        return fail(fmt::format("cannot reveal \"{}\": {}", path.string(),
                                error ? error.message() : "no path"));
    }
    // Any failure, including no session bus or no file manager answering, falls back, and its
    // message is dropped.
    if (show_in_file_manager(canonical)) {
        return {};
    }
    // For /home/u/a.txt this opens /home/u.
    return open_path(canonical.parent_path());
}

}  // namespace corvella_shell::framework::facilities
