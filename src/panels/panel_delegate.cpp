/*
 * Installs the program's UI delegate on a window, sending script dialogs to run_script_panel and
 * prints to the print dialog.
 */
#include "panels/panel_delegate.hpp"

#include "framework/api/platform.hpp"
#include "panels/script_panels.hpp"

namespace corvella_shell::panels {

Status install_panel_delegate(const framework::WebviewWindow& window) {
    framework::UiDelegate delegate;
    delegate.on_script_dialog = run_script_panel;
    delegate.on_print = print_frame;
    return window.set_ui_delegate(std::move(delegate));
}

void print_frame(const framework::WebviewWindow& /*window*/, framework::PrintRequest& request) {
    run_print_operation(request);
}

void run_print_operation(framework::PrintRequest& request) {
    // Off the main thread nothing is asked, so the request gets no dialog settings.
    if (!framework::platform().is_main_thread()) {
        return;
    }
    request.print_with_dialog(framework::shared_print_settings());
}

}  // namespace corvella_shell::panels
