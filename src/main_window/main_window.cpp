#include "main_window/main_window.hpp"

#include <utility>

#include "framework/runtime/runtime.hpp"

namespace corvella_shell::main_window {

std::optional<framework::WebviewWindow> find_main_window(const framework::AppHandle& app) {
    return app.get_webview_window(MAIN_WINDOW_LABEL);
}

void eval_in_main_window(const framework::AppHandle& app, const std::string& script) {
    if (std::optional<framework::WebviewWindow> window = find_main_window(app)) {
        (void)window->eval(script);
    }
}

void show_main_window(const framework::AppHandle& app) {
    std::optional<framework::WebviewWindow> window = find_main_window(app);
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

}  // namespace corvella_shell::main_window
