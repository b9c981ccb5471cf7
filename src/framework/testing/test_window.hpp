#pragma once
// A webview window of the testing twin: no screen, no engine. It records
// what the program did to it and lets a test play the page's part: ask to
// navigate, open a new window, change the title, start a download.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/window.hpp"

namespace corvella_shell::framework::twin {

class TestApp;

// How a page's window.print() went.
struct PrintOutcome {
    // False when the window had no UI delegate (the engine's own print).
    bool delegated = false;
    // The settings the print dialog was asked to start from; none when the
    // delegate printed nothing.
    std::optional<PrintSettings> dialog_settings;
};

class TestWindow final : public WindowCore, public std::enable_shared_from_this<TestWindow> {
  public:
    TestWindow(std::weak_ptr<TestApp> app, WindowSpec spec);

    // WindowCore: every operation is recorded; after close they fail.
    const std::string& label() const override { return spec_.label; }
    AppHandle app_handle() const override;
    Status show() override;
    Status hide() override;
    Status unminimize() override;
    Status set_focus() override;
    Status set_title(std::string title) override;
    Result<bool> is_visible() override;
    Status eval(std::string script) override;
    Result<std::string> url_text() override;
    Status close() override;
    NativeWindow native_window() override;
    Status with_webview(std::function<void(void*)> action) override;
    Status set_ui_delegate(UiDelegate delegate) override;

    // What the window was built with.
    const WindowSpec& spec() const { return spec_; }

    // Its state as the program left it.
    std::string title() const;
    bool visible() const;
    bool minimized() const;
    bool closed() const;
    int focus_count() const;
    std::vector<std::string> evaluated_scripts() const;
    // Every operation in order: "show", "hide", "unminimize", "focus",
    // "title:<text>", "eval", "ui-delegate", "close".
    std::vector<std::string> operations() const;

    // The user's or the system's part.
    void set_minimized(bool minimized);
    // Makes the native window unavailable, as when the platform cannot
    // give one (dialogs then stand free).
    void drop_native_window();

    // The page's part. Navigation: decided as the platforms decide it
    // (decide_navigation); when allowed, the window's current address
    // becomes `address`. Returns the verdict.
    bool request_navigation(const std::string& address);
    // A new-window request: no address means "about:blank"; an address that
    // cannot be parsed is denied without asking; without a handler, denied.
    NewWindowResponse request_new_window(std::optional<std::string> address,
                                         NewWindowFeatures features = {});
    void change_document_title(std::string title);
    // Runs the download handler; true when the download may go on. Also
    // after the window closed: a download outlives its window.
    bool download(DownloadEvent& event);
    // A page's alert(), confirm() or prompt(): the UI delegate's answer, or
    // none when the window has no delegate (the engine's own dialog).
    std::optional<ScriptDialogAnswer> script_dialog(const ScriptDialog& dialog);
    // A page's window.print().
    PrintOutcome print();

  private:
    Status record(std::string operation);

    std::weak_ptr<TestApp> app_;
    const WindowSpec spec_;
    mutable std::mutex mutex_;
    std::string title_;
    std::string url_;
    bool visible_ = false;
    bool minimized_ = false;
    bool closed_ = false;
    bool native_available_ = true;
    int focus_count_ = 0;
    std::vector<std::string> scripts_;
    std::vector<std::string> operations_;
    UiDelegate ui_delegate_;
};

}  // namespace corvella_shell::framework::twin
