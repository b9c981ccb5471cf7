#include "framework/gtk/downloads.hpp"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "framework/api/window.hpp"
#include "framework/facilities/app_folders.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/protocol/download_name.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::gtk {
namespace {

constexpr const char* STATE_KEY = "corvella-download";

// What one download remembers between its signals.
struct DownloadState {
    std::string url;
    std::filesystem::path destination;
    bool reserved = false;  // the handler created the destination as a placeholder
    bool failed = false;
    bool refused = false;  // the handler said no: no finished event follows
};

DownloadState* state_of(WebKitDownload* download) {
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), STATE_KEY));
}

// The reserved destinations of the downloads still running (main thread
// only). A failed download removes its placeholder only when no other
// download holds that name: WebKit may already have removed it, and a newer
// download may since have reserved the same name.
std::multiset<std::filesystem::path>& running_reservations() {
    static std::multiset<std::filesystem::path> reservations;
    return reservations;
}

void release_reservation(DownloadState& state) {
    if (!state.reserved) {
        return;
    }
    auto& reservations = running_reservations();
    reservations.erase(reservations.find(state.destination));
    state.reserved = false;
    if (state.failed && !reservations.contains(state.destination)) {
        std::error_code ignored;
        std::filesystem::remove(state.destination, ignored);
    }
}

// The download's address as the URL parser writes it, so both events of a
// download carry the same text.
std::string download_url(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    std::string text = uri != nullptr ? uri : "";
    std::optional<url::Url> parsed = url::parse(text);
    return parsed ? parsed->href() : text;
}

// The Downloads folder joined with the server's name reduced to one file
// name; empty when there is no usable name or no folder.
std::filesystem::path proposed_destination(const char* suggested_name) {
    const std::string name = download_file_name(suggested_name != nullptr ? suggested_name : "");
    Result<std::filesystem::path> folder = facilities::downloads_folder();
    if (name.empty() || !folder) {
        return {};
    }
    return *folder / name;
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    DownloadState* state = state_of(download);
    DownloadEvent event = DownloadRequested{state->url, proposed_destination(suggested_name)};
    GtkWindowCore* window = window_of(webkit_download_get_web_view(download));
    const bool allowed = window == nullptr || window->handle_download(event);
    const auto& requested = std::get<DownloadRequested>(event);
    if (!allowed || requested.destination.empty()) {
        state->refused = true;
        webkit_download_cancel(download);
        return TRUE;
    }
    state->destination = requested.destination;
    if (requested.reserved) {
        // The placeholder is the handler's own: the transfer replaces it.
        state->reserved = true;
        running_reservations().insert(state->destination);
        webkit_download_set_allow_overwrite(download, TRUE);
    }
    webkit_download_set_destination(download, state->destination.c_str());
    return TRUE;
}

void download_failed(WebKitDownload* download, GError*, gpointer) {
    state_of(download)->failed = true;
}

void download_finished(WebKitDownload* download, gpointer) {
    DownloadState* state = state_of(download);
    release_reservation(*state);
    GtkWindowCore* window = window_of(webkit_download_get_web_view(download));
    if (window == nullptr || state->refused) {
        return;
    }
    DownloadFinished finished{state->url, std::nullopt, !state->failed};
    if (!state->destination.empty()) {
        finished.path = state->destination;
    }
    DownloadEvent event = finished;
    window->handle_download(event);
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    auto* state = new DownloadState;
    state->url = download_url(download);
    g_object_set_data_full(G_OBJECT(download), STATE_KEY, state, [](gpointer data) {
        auto* dropped = static_cast<DownloadState*>(data);
        // A download dropped without finishing keeps no claim on its name.
        release_reservation(*dropped);
        delete dropped;
    });
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

void connect_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace corvella_shell::framework::gtk
