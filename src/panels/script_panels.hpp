#pragma once
// A page's alert(), confirm() and prompt() as native modal alerts, with
// button texts in the program's UI language. The alert shows the page's
// text alone: never the page's address or origin.

#include <optional>
#include <string>

#include "framework/api/ui_delegate.hpp"
#include "framework/api/window.hpp"
#include "ui_text/localized_text.hpp"

namespace corvella_shell::panels {

// The buttons of confirm() and prompt(), in this order; alert() has the
// shell's OK_LABEL alone.
inline constexpr ui_text::LocalizedText PANEL_OK_LABEL{{"确定", "確定", "OK"}};
inline constexpr ui_text::LocalizedText PANEL_CANCEL_LABEL{{"取消", "取消", "Cancel"}};

// The prompt's text field, in logical pixels.
inline constexpr int PROMPT_FIELD_WIDTH = 280;
inline constexpr int PROMPT_FIELD_HEIGHT = 24;

// The three panels, shown over `window`. Each shows something only on the
// main thread; elsewhere alert() just returns, confirm() answers false and
// prompt() null.
void run_alert_panel(const framework::WebviewWindow& window, const std::string& message);
// True only when the first button (PANEL_OK_LABEL) was pressed.
bool run_confirm_panel(const framework::WebviewWindow& window, const std::string& message);
// The field's text when the first button was pressed (possibly empty);
// none (null for the page) for every other ending, whatever was typed.
std::optional<std::string> run_prompt_panel(const framework::WebviewWindow& window,
                                            const std::string& prompt,
                                            const std::string& default_text);

// The UI delegate's panel handler: the panel for the dialog's kind.
framework::ScriptDialogAnswer run_script_panel(const framework::WebviewWindow& window,
                                               const framework::ScriptDialog& dialog);

}  // namespace corvella_shell::panels
