// The two ways in which the main window is brought forward (a second launch,
// a reopen) and the rule for which windows keep their geometry.
#include "main_window/main_window.hpp"
#include "shell/startup/run.hpp"

namespace corvella_shell {

void on_second_instance(const framework::AppHandle& app, const std::vector<std::string>& /*argv*/,
                        const std::string& /*cwd*/) {
    main_window::show_main_window(app);
}

bool main_window_filter(std::string_view label) {
    return label == main_window::MAIN_WINDOW_LABEL;
}

void handle_run_event(const framework::AppHandle& app, const framework::RunEvent& event) {
    if (event.kind == framework::RunEvent::Kind::Reopen && !event.has_visible_windows) {
        main_window::show_main_window(app);
    }
}

}  // namespace corvella_shell
