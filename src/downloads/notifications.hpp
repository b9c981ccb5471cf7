#pragma once
// What the user is told when a download ends: where the file is, with
// buttons to open it or show it in its folder; or that it failed. Each
// notice is a task of its own on the runtime, started and not awaited, that
// shows its dialog on the downloading window when no other dialog is up.

#include <filesystem>

#include "framework/api/handle.hpp"
#include "framework/api/window.hpp"
#include "framework/runtime/task.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell::downloads {

// "Download Complete", "Saved to:\n<path>", buttons OK, Open File, Show in
// Folder. Open File opens the file with its default application, Show in
// Folder shows it selected in the file manager; what the opener reports is
// dropped.
framework::Task<void> notify_download_complete(framework::WebviewWindow window,
                                               framework::AppHandle app, std::filesystem::path path,
                                               ui_text::UiLanguage language);

// "Download Failed" as a warning with one OK button.
framework::Task<void> notify_download_failed(framework::WebviewWindow window,
                                             ui_text::UiLanguage language);

}  // namespace corvella_shell::downloads
