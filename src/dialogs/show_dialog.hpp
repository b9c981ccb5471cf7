#pragma once
// The message dialog of the program's background work (update checks,
// download notices): a native dialog with a level, a title, a message and up
// to three buttons, shown one at a time in the order asked for, answered
// with the index of the pressed button.
//
// From a runtime task:
//
//   std::vector<std::string> labels{ok_label, open_label};
//   std::size_t answer = co_await dialogs::show_dialog(
//       find_main_window(app), dialogs::DialogLevel::Info, title, "text", labels);
//
// The arguments are copied, so temporaries are fine. Build the labels in a
// local first: g++ 12 cannot compile a braced list inside a co_await
// expression ("array used as initializer"; see src/framework/README.md).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_answer.hpp"
#include "framework/api/dialog.hpp"
#include "framework/api/window.hpp"
#include "framework/runtime/async_mutex.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::dialogs {

// Info, Warning or Error (0, 1, 2): the dialog's icon and kind.
using DialogLevel = framework::DialogLevel;

// The most buttons a dialog has; labels after the third are left out.
inline constexpr std::size_t MAX_DIALOG_BUTTONS = 3;

// Keeps show_dialog's dialogs to one at a time: a first-in, first-out lock
// with one permit, constant-initialised, so it works from program load on
// and is never torn down. Only show_dialog takes it; the start-up failure
// dialog and the page's JavaScript panels do not.
extern framework::AsyncMutex DIALOG_LOCK;

// Shows a message dialog once DIALOG_LOCK is free and answers the index of
// the pressed button (see show_dialog_answer): no labels give one standard
// "OK" button (the same in every language) and answer 0; a dialog closed
// without a button answers the last index. There is no error result.
//
// With a parent the dialog is modal to that window and stays above it;
// without one, or when the window is gone, it stands on its own.
//
// The calling task is suspended while it waits for the lock and for the
// user; no runtime thread is held. Abandoning the task (TaskHandle::cancel)
// while it waits for the lock leaves the queue and shows nothing; while its
// dialog is up, it releases the lock at once, so the next dialog appears,
// and the dialog already shown stays until answered (that answer goes
// nowhere). The dialog appears only while the event loop runs: asked for
// before the loop starts, it appears once it does; after the loop has ended
// the call answers the last index without showing anything.
framework::Task<std::size_t> show_dialog(std::optional<framework::WebviewWindow> parent,
                                         DialogLevel level, std::string title, std::string message,
                                         std::vector<std::string> labels);

}  // namespace corvella_shell::dialogs
