#include "framework/gtk/downloads.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "framework/api/window.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::gtk {
namespace {

constexpr const char* STATE_KEY = "corvella-download";

// What one download remembers between its signals.
struct DownloadState {
    std::string url;
    std::filesystem::path destination;
    bool failed = false;
    bool refused = false;  // the handler said no: no finished event follows
};

DownloadState* state_of(WebKitDownload* download) {
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), STATE_KEY));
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

std::filesystem::path downloads_folder() {
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        return folder;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    DownloadState* state = state_of(download);
    std::filesystem::path name =
        std::filesystem::path(suggested_name != nullptr ? suggested_name : "").filename();
    DownloadRequested requested{state->url, downloads_folder() / name};
    DownloadEvent event = requested;
    GtkWindowCore* window = window_of(webkit_download_get_web_view(download));
    if (window != nullptr && !window->handle_download(event)) {
        state->refused = true;
        webkit_download_cancel(download);
        return TRUE;
    }
    state->destination = std::get<DownloadRequested>(event).destination;
    webkit_download_set_destination(download, state->destination.c_str());
    return TRUE;
}

void download_failed(WebKitDownload* download, GError*, gpointer) {
    state_of(download)->failed = true;
}

void download_finished(WebKitDownload* download, gpointer) {
    DownloadState* state = state_of(download);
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
    auto* state = new DownloadState{download_url(download), {}, false, false};
    g_object_set_data_full(G_OBJECT(download), STATE_KEY, state,
                           [](gpointer data) { delete static_cast<DownloadState*>(data); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

void connect_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace corvella_shell::framework::gtk
