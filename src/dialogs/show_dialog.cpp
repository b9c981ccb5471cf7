#include "dialogs/show_dialog.hpp"

#include <memory>
#include <utility>

#include "framework/runtime/one_shot.hpp"

namespace corvella_shell::dialogs {

constinit framework::AsyncMutex DIALOG_LOCK;

namespace {

// Hands the dialog to the platform and waits for how it ended. Nothing
// arrives when the platform dropped the dialog unshown (the event loop
// ended first).
framework::Task<std::optional<framework::DialogOutcome>> present(
    framework::MessageDialog dialog, std::optional<framework::WebviewWindow> parent) {
    auto channel = framework::make_one_shot<framework::DialogOutcome>();
    // Shared: the platform keeps the callback in a copyable std::function.
    // Dropping its last copy unsent wakes the waiter with nothing.
    auto sender = std::make_shared<framework::OneShotSender<framework::DialogOutcome>>(
        std::move(channel.first));
    auto deliver = [sender](framework::DialogOutcome outcome) { sender->send(std::move(outcome)); };
    framework::show_message_dialog(std::move(dialog), std::move(parent), std::move(deliver));
    sender.reset();
    std::optional<framework::DialogOutcome> outcome = co_await channel.second.wait();
    co_return outcome;
}

}  // namespace

framework::Task<std::size_t> show_dialog(std::optional<framework::WebviewWindow> parent,
                                         DialogLevel level, std::string title, std::string message,
                                         std::vector<std::string> labels) {
    if (labels.size() > MAX_DIALOG_BUTTONS) {
        labels.resize(MAX_DIALOG_BUTTONS);
    }
    // A window that is already gone gives no parent; one that closes while
    // this call waits for the lock is checked again when the dialog appears.
    if (parent && parent->native_window().handle == nullptr) {
        parent.reset();
    }
    framework::MessageDialog dialog{level, std::move(title), std::move(message), labels};

    const framework::AsyncMutex::Guard turn = co_await DIALOG_LOCK.lock();
    std::optional<framework::DialogOutcome> outcome =
        co_await present(std::move(dialog), std::move(parent));
    co_return show_dialog_answer(outcome.value_or(framework::DialogOutcome::cancel()), labels);
}

}  // namespace corvella_shell::dialogs
