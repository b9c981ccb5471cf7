/*
 * Both free functions forward to the linked platform's implementation.
 */
#include "framework/api/ui_delegate.hpp"

#include "framework/api/platform.hpp"

namespace corvella_shell::framework {

// `over` is passed through as given, null included.
ModalAlertResult run_modal_alert(const ModalAlert& alert, const WebviewWindow* over) {
    return platform().run_modal_alert(alert, over);
}

PrintSettings shared_print_settings() {
    return platform().shared_print_settings();
}

}  // namespace corvella_shell::framework
