#include "framework/gtk/downloads.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "framework/api/window.hpp"
#include "framework/facilities/app_folders.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/protocol/download_name.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::gtk {
namespace {

constexpr const char* STATE_KEY = "corvella-download";
// WebKit writes a transfer to "<destination>.wkdownload" and renames it to
// the destination when it succeeds.
constexpr const char* PARTIAL_SUFFIX = ".wkdownload";
// The name a reserved download is transferred under (mkstemp fills the X's):
// short, so that WebKit's partial name fits beside a reserved name of any
// length the file system takes, and hidden, as nothing the user should open.
constexpr const char* TRANSFER_NAME_PATTERN = ".corvella-download-XXXXXX";
// How long an ending program waits for WebKit to confirm its cancellations.
constexpr guint CANCEL_WAIT_MS = 3000;

// What one download remembers between its signals (main thread only).
struct DownloadState {
    std::string url;
    // The handler of the window whose webview started the download, bound to
    // that window. The download keeps it, not the window: one whose window
    // closed meanwhile still ends in its finished event. Empty for a view
    // without a window.
    std::function<bool(DownloadEvent&)> handler;
    std::filesystem::path destination;
    // Where WebKit writes: a temporary name beside a reserved destination,
    // renamed over it when the transfer succeeds; otherwise the destination.
    std::filesystem::path transfer;
    bool reserved = false;  // the handler created the destination as a placeholder
    bool failed = false;
    bool refused = false;    // the handler said no: no finished event follows
    bool abandoned = false;  // cancelled as the program ends: no finished event follows
    bool ended = false;      // its files are settled
};

DownloadState* state_of(WebKitDownload* download) {
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), STATE_KEY));
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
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
        remove_quietly(state.destination);
    }
}

// A fresh temporary name in `folder`, created empty so that nobody else
// takes it; none when the folder refuses it.
std::optional<std::filesystem::path> make_transfer_name(const std::filesystem::path& folder) {
    std::string pattern = (folder / TRANSFER_NAME_PATTERN).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return std::filesystem::path(pattern);
}

// The transfer ended (or is given up): a success takes the reserved name,
// in one atomic rename over the placeholder; anything else leaves neither
// the partial nor the temporary file, nor the placeholder.
void end_transfer(DownloadState& state) {
    if (state.ended) {
        return;
    }
    state.ended = true;
    if (!state.failed && state.transfer != state.destination) {
        std::error_code error;
        std::filesystem::rename(state.transfer, state.destination, error);
        state.failed = static_cast<bool>(error);
    }
    if (state.failed && !state.transfer.empty()) {
        remove_quietly(std::filesystem::path(state.transfer) += PARTIAL_SUFFIX);
        if (state.transfer != state.destination) {
            remove_quietly(state.transfer);
        }
    }
    release_reservation(state);
}

// The downloads started and not finished, each kept alive until it
// finishes, so that an ending program can cancel them (main thread only).
std::map<WebKitDownload*, GObjectPtr<WebKitDownload>>& running_downloads() {
    static std::map<WebKitDownload*, GObjectPtr<WebKitDownload>> downloads;
    return downloads;
}

// The program's end while it waits for its cancelled downloads.
struct Ending {
    std::vector<std::function<void()>> done;
    guint timeout = 0;
};

std::optional<Ending>& ending() {
    static std::optional<Ending> current;
    return current;
}

// Every cancelled download has finished, or the wait is over: what WebKit
// did not confirm in time is removed all the same, then the program may go.
void finish_ending() {
    if (!ending()) {
        return;
    }
    Ending finished = std::move(*ending());
    ending().reset();
    if (finished.timeout != 0) {
        g_source_remove(finished.timeout);
    }
    auto unconfirmed = std::move(running_downloads());
    running_downloads().clear();
    for (const auto& [download, kept] : unconfirmed) {
        DownloadState* state = state_of(download);
        state->failed = true;
        end_transfer(*state);
    }
    for (const std::function<void()>& done : finished.done) {
        done();
    }
}

gboolean ending_timed_out(gpointer) {
    ending()->timeout = 0;
    finish_ending();
    return G_SOURCE_REMOVE;
}

// Cancels `download` for good: it ends without an event.
void abandon(WebKitDownload* download) {
    DownloadState* state = state_of(download);
    if (!state->abandoned) {
        state->abandoned = true;
        webkit_download_cancel(download);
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
// name; the bare name when there is no Downloads folder to be had (the
// handler then places it elsewhere, under that name); empty when there is
// no usable name.
std::filesystem::path proposed_destination(const char* suggested_name) {
    const std::string name = download_file_name(suggested_name != nullptr ? suggested_name : "");
    if (name.empty()) {
        return {};
    }
    Result<std::filesystem::path> folder = facilities::downloads_folder();
    return folder ? *folder / name : std::filesystem::path(name);
}

// Binds the download to the handler of its webview's window, as soon as
// the download knows its webview.
void bind_window(DownloadState& state, WebKitDownload* download) {
    if (state.handler) {
        return;
    }
    if (GtkWindowCore* window = window_of(webkit_download_get_web_view(download))) {
        state.handler = window->download_handler();
    }
}

// Where WebKit writes the download: beside a reserved name under a short
// name of its own (writing over that one), otherwise the destination.
void start_transfer(WebKitDownload* download, DownloadState& state, bool reserved) {
    state.transfer = state.destination;
    if (reserved) {
        state.reserved = true;
        running_reservations().insert(state.destination);
        if (std::optional<std::filesystem::path> name =
                make_transfer_name(state.destination.parent_path())) {
            state.transfer = *name;
        }
        webkit_download_set_allow_overwrite(download, TRUE);
    }
    webkit_download_set_destination(download, state.transfer.c_str());
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    DownloadState* state = state_of(download);
    if (state->abandoned) {
        return TRUE;  // cancelled already: no name is taken for it
    }
    bind_window(*state, download);
    DownloadEvent event = DownloadRequested{state->url, proposed_destination(suggested_name)};
    const bool allowed = !state->handler || state->handler(event);
    const auto& requested = std::get<DownloadRequested>(event);
    if (!allowed || requested.destination.empty()) {
        state->refused = true;
        webkit_download_cancel(download);
        return TRUE;
    }
    state->destination = requested.destination;
    start_transfer(download, *state, requested.reserved);
    return TRUE;
}

void download_failed(WebKitDownload* download, GError*, gpointer) {
    state_of(download)->failed = true;
}

void download_finished(WebKitDownload* download, gpointer) {
    DownloadState* state = state_of(download);
    end_transfer(*state);
    if (state->handler && !state->refused && !state->abandoned) {
        DownloadFinished finished{state->url, std::nullopt, !state->failed};
        if (!state->destination.empty()) {
            finished.path = state->destination;
        }
        DownloadEvent event = finished;
        state->handler(event);
    }
    state->handler = nullptr;  // the window need not outlive its downloads
    running_downloads().erase(download);
    if (running_downloads().empty()) {
        finish_ending();
    }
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
    bind_window(*state, download);
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
    running_downloads().emplace(download, retain(download));
    if (ending()) {
        abandon(download);  // nothing new starts while the program ends
    }
}

}  // namespace

void connect_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

void cancel_running_downloads(std::function<void()> done) {
    if (running_downloads().empty() && !ending()) {
        done();
        return;
    }
    if (!ending()) {
        ending().emplace();
        ending()->timeout = g_timeout_add(CANCEL_WAIT_MS, ending_timed_out, nullptr);
    }
    ending()->done.push_back(std::move(done));
    // A copy: a cancelled download may finish, and leave the map, at once.
    std::vector<GObjectPtr<WebKitDownload>> cancelling;
    for (const auto& [download, kept] : running_downloads()) {
        cancelling.push_back(retain(download));
    }
    for (const GObjectPtr<WebKitDownload>& download : cancelling) {
        abandon(download.get());
    }
    if (running_downloads().empty()) {
        finish_ending();
    }
}

}  // namespace corvella_shell::framework::gtk
