/*
 * Forwards both message-dialog entry points to the linked platform: the synchronous form returns
 * the outcome, and the other passes it to the done callback.
 */
#include "framework/api/dialog.hpp"

#include "framework/api/platform.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::framework {

DialogOutcome show_message_dialog_sync(const MessageDialog& dialog) {
    return platform().show_message_dialog_sync(dialog);
}

void show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                         std::function<void(DialogOutcome)> done) {
    platform().show_message_dialog(std::move(dialog), std::move(parent), std::move(done));
}

}  // namespace corvella_shell::framework
