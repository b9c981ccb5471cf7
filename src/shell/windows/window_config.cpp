/*
 * configure_window takes the builder by value, adds the start script, the zoom hotkeys and the
 * handlers to it, and hands it back to the caller to build. Each handler lambda owns its own
 * PolicyEnv, so the navigation and new-window handlers share no state. sync_title is the body of
 * the title handler.
 */
#include "shell/windows/window_config.hpp"

#include <utility>

#include "base/unicode_text.hpp"
#include "downloads/download_handler.hpp"
#include "shell/page_script/app_version.hpp"
#include "shell/page_script/launch_id.hpp"
#include "shell/page_script/start_script.hpp"
#include "shell/windows/navigation.hpp"

namespace corvella_shell {

framework::WebviewWindowBuilder configure_window(framework::WebviewWindowBuilder builder,
                                                 const framework::AppHandle& app,
                                                 const url::Url& remote) {
    // Two separate environments are needed because each one is moved into its own lambda, and a
    // moved-from value could not serve the second handler.
    PolicyEnv navigation_env{app, remote};
    PolicyEnv new_window_env{app, remote};
    // The script is filled with this run's launch id, the app version, the platform name and the
    // remote address.
    builder.initialization_script_for_main_frame(
        fill_start_script(launch_id(), app_version(), START_SCRIPT_PLATFORM, remote.href()));
    builder.zoom_hotkeys_enabled(true);
    builder.on_navigation([env = std::move(navigation_env)](const url::Url& target) {
        return navigation_policy(env, target);
    });
    builder.on_new_window([env = std::move(new_window_env)](const url::Url& target,
                                                            framework::NewWindowFeatures features) {
        return new_window_policy(env, target, std::move(features));
    });
    builder.on_document_title_changed(
        [](framework::WebviewWindow window, std::string title) { sync_title(window, title); });
    // Downloads go straight to the shared download handler, with no per-window state.
    builder.on_download(downloads::handle_download);
    return builder;
}

void sync_title(const framework::WebviewWindow& window, const std::string& title) {
    if (is_unicode_blank(title)) {
        return;  // a blank title never replaces the one the window has
    }
    (void)window.set_title(title);
}

}  // namespace corvella_shell
