#include "shell/windows/popup.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "panels/panel_delegate.hpp"
#include "shell/windows/window_config.hpp"
#include "ui_text/shared_labels.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell {

std::atomic<std::uint64_t> POPUP_COUNTER{0};

framework::NewWindowResponse create_popup(const PolicyEnv& env, const url::Url& target,
                                          framework::NewWindowFeatures features) {
    // The number is used up even when the build fails below.
    const std::uint64_t number = POPUP_COUNTER.fetch_add(1) + 1;
    framework::WebviewWindowBuilder builder(env.app, "popup-" + std::to_string(number),
                                            framework::WindowContent::external(target.href()));
    builder.title(std::string(ui_text::PRODUCT_NAME[ui_text::ui_language()]));
    if (features.position) {
        builder.position(features.position->x, features.position->y);
    }
    if (features.size) {
        builder.inner_size(features.size->width, features.size->height);
    } else {
        builder.inner_size(POPUP_INNER_WIDTH, POPUP_INNER_HEIGHT);
    }
    // The page receives this pop-up's webview as the window it opened.
    builder.related_webview(std::move(features.opener));
    builder = configure_window(std::move(builder), env.app, env.remote);

    Result<framework::WebviewWindow> window = builder.build();
    if (!window) {
        std::fprintf(stderr, "[popup] %s\n", window.error().display().c_str());
        return framework::NewWindowResponse::deny();
    }
    // Without them the pop-up still works, with the engine's own panels.
    (void)panels::install_panel_delegate(*window);
    return framework::NewWindowResponse::create(*std::move(window));
}

}  // namespace corvella_shell
