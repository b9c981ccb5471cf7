#pragma once
// Native message dialogs.
//
// Two ways to show one:
// - `show_message_dialog_sync` blocks the main thread until the user answers.
//   It also works before the event loop runs (the start-up failure dialog of
//   a failed build comes here).
// - `show_message_dialog` is asynchronous: callable from any thread while
//   the loop runs; with a parent the dialog is modal to that window, without
//   one it stands free. `done` receives the outcome exactly once.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell::framework {

class WebviewWindow;

enum class DialogLevel { Info = 0, Warning = 1, Error = 2 };

struct MessageDialog {
    DialogLevel level = DialogLevel::Info;
    std::string title;    // the bold first line
    std::string message;  // the informative text below it
    // Zero labels give one plain "OK" button; one to three labels give one
    // button each, in this order. More than three are cut to three.
    std::vector<std::string> labels;
};

// How a dialog ended. Custom carries the text of the pressed button's label.
// Closing the dialog in any other way (Escape, the window's close button) is
// Cancel.
struct DialogOutcome {
    enum class Kind { Ok, Cancel, Yes, No, Custom };
    Kind kind = Kind::Cancel;
    std::string label;

    static DialogOutcome ok() { return {Kind::Ok, {}}; }
    static DialogOutcome cancel() { return {Kind::Cancel, {}}; }
    static DialogOutcome yes() { return {Kind::Yes, {}}; }
    static DialogOutcome no() { return {Kind::No, {}}; }
    static DialogOutcome custom(std::string text) { return {Kind::Custom, std::move(text)}; }

    friend bool operator==(const DialogOutcome&, const DialogOutcome&) = default;
};

// Main thread only; returns when the user has answered.
DialogOutcome show_message_dialog_sync(const MessageDialog& dialog);

// Any thread; `done` is called once, on the main thread. When the parent's
// native window cannot be had, the dialog stands free.
void show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                         std::function<void(DialogOutcome)> done);

}  // namespace corvella_shell::framework
