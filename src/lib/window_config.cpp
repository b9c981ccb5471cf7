/*
 * Prepares webview windows. It fills the start script's placeholders with JSON string literals,
 * then gives the window builder its initialization script, zoom hotkeys, and navigation,
 * new-window, download and title handlers. Each policy lambda owns a PolicyEnv built from the app
 * and the remote address, and title changes go to sync_title.
 */
#include "lib/window_config.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "downloads/download_handler.hpp"
#include "framework/core/panic.hpp"
#include "lib/app_version.hpp"
#include "lib/launch_id.hpp"
#include "lib/navigation.hpp"
#include "lib/start_script.hpp"
#include "lib/unicode_text.hpp"

namespace corvella_shell {
namespace {

// `text` as a JSON string literal: quoted, with quotation marks, backslashes
// and control characters escaped, everything else (non-ASCII included) kept.
std::string json_string_literal(std::string_view text) {
    try {
        // Text such as say "hi" becomes a quoted literal with the inner quotes backslash-escaped,
        // so it can stand where a JavaScript string literal belongs.
        return nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        // The writer refuses text that is not valid UTF-8.
        panic("string to json");
    }
}

std::string replace_all(std::string text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

std::string fill_start_script(std::string_view launch, std::string_view version,
                              std::string_view platform, std::string_view remote) {
    std::string script(START_SCRIPT);
    script = replace_all(std::move(script), "__LAUNCH__", json_string_literal(launch));
    script = replace_all(std::move(script), "__VERSION__", json_string_literal(version));
    script = replace_all(std::move(script), "__PLATFORM__", json_string_literal(platform));
    script = replace_all(std::move(script), "__REMOTE__", json_string_literal(remote));
    return script;
}

framework::WebviewWindowBuilder configure_window(framework::WebviewWindowBuilder builder,
                                                 const framework::AppHandle& app,
                                                 const url::Url& remote) {
    // There are two environments, one moved into each closure, so the navigation and new-window
    // handlers hold separate copies.
    PolicyEnv navigation_env{app, remote};
    PolicyEnv new_window_env{app, remote};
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
    builder.on_download(downloads::handle_download);
    builder.on_document_title_changed(
        [](framework::WebviewWindow window, std::string title) { sync_title(window, title); });
    return builder;
}

void sync_title(const framework::WebviewWindow& window, const std::string& title) {
    if (is_unicode_blank(title)) {
        return;  // a blank title never replaces the one the window has
    }
    (void)window.set_title(title);
}

}  // namespace corvella_shell
