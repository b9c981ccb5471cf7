/*
 * Reacts to a window's download events. A request gets a free, reserved path, recorded in the
 * Pending state under its URL. A finish takes that record back and decides which notice to spawn
 * on the runtime.
 */
#include "downloads/download_handler.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "downloads/destination.hpp"
#include "downloads/notifications.hpp"
#include "downloads/pending.hpp"
#include "downloads/unique_path.hpp"
#include "framework/runtime/runtime.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell::downloads {
namespace {

bool on_requested(const framework::WebviewWindow& window, framework::DownloadRequested& request) {
    const framework::AppHandle app = window.app_handle();
    UniquePath chosen = unique_path(download_candidate(request.destination, app));
    // The destination is copied here before chosen.path is moved into Pending below.
    request.destination = chosen.path;
    request.reserved = chosen.reserved;
    app.state<Pending>().record(request.url, std::move(chosen.path));
    return true;
}

bool on_finished(const framework::WebviewWindow& window,
                 const framework::DownloadFinished& finished) {
    const framework::AppHandle app = window.app_handle();
    std::optional<std::filesystem::path> path = app.state<Pending>().take(finished.url);
    // A non-empty path reported with the finish takes precedence over the recorded one; the
    // recorded entry has already been removed by take either way.
    if (finished.path && !finished.path->empty()) {
        path = finished.path;
    }
    const ui_text::UiLanguage language = ui_text::ui_language();
    // A failure is reported even without a known path; a success with no path from either source
    // shows nothing.
    if (!finished.success) {
        app.runtime().spawn(notify_download_failed(window, language));
    } else if (path) {
        app.runtime().spawn(notify_download_complete(window, app, *path, language));
    }
    return true;
}

}  // namespace

bool handle_download(framework::WebviewWindow window, framework::DownloadEvent& event) {
    if (auto* requested = std::get_if<framework::DownloadRequested>(&event)) {
        return on_requested(window, *requested);
    }
    // Any event that is not a request is handled as a finish.
    return on_finished(window, std::get<framework::DownloadFinished>(event));
}

}  // namespace corvella_shell::downloads
