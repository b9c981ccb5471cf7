#include "shell/windows/setup_app.hpp"

#include <string>

#include "config/default_remote.hpp"
#include "framework/api/window.hpp"
#include "main_window/main_window.hpp"
#include "panels/panel_delegate.hpp"
#include "shell/windows/window_config.hpp"
#include "ui_text/shared_labels.hpp"
#include "ui_text/ui_language.hpp"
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
    framework::WebviewWindowBuilder builder(app, std::string(main_window::MAIN_WINDOW_LABEL),
                                            framework::WindowContent::app_asset(BOOT_PAGE));
    builder.title(std::string(ui_text::PRODUCT_NAME[ui_text::ui_language()]))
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

}  // namespace corvella_shell
