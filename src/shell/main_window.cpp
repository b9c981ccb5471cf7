#include "shell/main_window.hpp"

#include <string>

#include "framework/runtime/runtime.hpp"
#include "panels/panel_delegate.hpp"
#include "shell/texts.hpp"
#include "shell/ui_language.hpp"
#include "shell/window_config.hpp"
#include "updater/update_triggers.hpp"

namespace corvella_shell {
namespace {

// The boot page, served by the asset protocol.
constexpr const char* BOOT_PAGE = "index.html";

constexpr double INNER_WIDTH = 1440;
constexpr double INNER_HEIGHT = 900;
constexpr double MIN_INNER_WIDTH = 1180;
constexpr double MIN_INNER_HEIGHT = 700;

}  // namespace

Status setup_app(const framework::AppHandle& app) {
    const url::Url remote = default_remote();
    framework::WebviewWindowBuilder builder(app, std::string(MAIN_WINDOW_LABEL),
                                            framework::WindowContent::app_asset(BOOT_PAGE));
    builder.title(std::string(PRODUCT_NAME[ui_language()]))
        .inner_size(INNER_WIDTH, INNER_HEIGHT)
        .min_inner_size(MIN_INNER_WIDTH, MIN_INNER_HEIGHT)
        .visible(false)
        .center();
    builder = configure_window(std::move(builder), app, remote);

    Result<framework::WebviewWindow> window = builder.build();
    if (!window) {
        return std::unexpected(window.error());
    }
    // Without them the window still works, with the engine's own panels.
    (void)panels::install_panel_delegate(*window);
    // Shown only now, with the start script and handlers in place.
    if (Status shown = window->show(); !shown) {
        return shown;
    }
    updater::start_update_loop(app);
    return {};
}

std::optional<framework::WebviewWindow> find_main_window(const framework::AppHandle& app) {
    return app.get_webview_window(MAIN_WINDOW_LABEL);
}

void eval_in_main_window(const framework::AppHandle& app, const std::string& script) {
    if (std::optional<framework::WebviewWindow> window = find_main_window(app)) {
        (void)window->eval(script);
    }
}

void show_main_window(const framework::AppHandle& app) {
    std::optional<framework::WebviewWindow> window = app.get_webview_window(MAIN_WINDOW_LABEL);
    if (!window) {
        return;
    }
    // Only posted: the single-instance listener calls this from the runtime,
    // and a runtime thread that waits for the main thread can deadlock with
    // a main thread that waits for the runtime. Each step is tried even when
    // the one before it failed.
    app.runtime().post_to_main([window = *std::move(window)] {
        (void)window.unminimize();
        (void)window.show();
        (void)window.set_focus();
    });
}

}  // namespace corvella_shell
