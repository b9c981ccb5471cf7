#pragma once
// Webview windows: one native window with one webview each, built from a
// WebviewWindowBuilder and reached afterwards through WebviewWindow handles.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "framework/api/handle.hpp"
#include "framework/api/ui_delegate.hpp"

namespace corvella_shell::url {
class Url;
}

namespace corvella_shell::framework {

struct LogicalSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
    friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// The platform's native window, for dialogs (a GtkWindow* here); null when
// the window is gone.
struct NativeWindow {
    void* handle = nullptr;
};

// What a window loads first: an embedded file through the asset protocol or
// an external address.
class WindowContent {
  public:
    static WindowContent app_asset(std::string path);
    static WindowContent external(std::string address);

    bool is_app_asset() const { return app_asset_; }
    // The asset path ("index.html") or the external address.
    const std::string& target() const { return target_; }
    // The address to load ("corvella://localhost/index.html" for an asset).
    std::string address() const;

  private:
    bool app_asset_ = false;
    std::string target_;
};

// The platform's reference to the webview that asked for a new window. A
// pop-up built with it becomes the view the page's window.open receives.
class RelatedWebview {
  public:
    virtual ~RelatedWebview() = default;
};

// What a page asked for with its new-window request. The size and position
// are those the page requested, when it gave them.
struct NewWindowFeatures {
    std::optional<LogicalSize> size;
    std::optional<LogicalPosition> position;
    std::shared_ptr<RelatedWebview> opener;
};

class WebviewWindow;

// The answer to a new-window request: create (the given window's webview is
// handed to the page as the new window) or deny.
struct NewWindowResponse {
    static NewWindowResponse create(WebviewWindow window);
    static NewWindowResponse deny();

    std::shared_ptr<WebviewWindow> window;  // empty for deny
};

struct DownloadRequested {
    std::string url;
    // Proposed in the Downloads folder under the file name the server
    // suggested, reduced to one name (see download_file_name); that name
    // alone when there is no Downloads folder to be had; empty when the
    // server suggested no usable name. The handler may replace it, and the
    // file is written where it ends up.
    std::filesystem::path destination;
    // Set by a handler that created `destination` itself, empty, to hold the
    // name against other downloads: the transfer then writes over that
    // placeholder, and a transfer that fails removes it.
    bool reserved = false;
};

struct DownloadFinished {
    std::string url;
    std::optional<std::filesystem::path> path;
    bool success = false;
};

using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

// Handlers, all called on the main thread.
// Navigation: true lets it proceed. Called for the main frame and
// sub-frames; an address the URL parser cannot read is refused without
// asking (see decide_navigation).
using NavigationHandler = std::function<bool(const url::Url&)>;
// New window: a request without an address arrives as "about:blank"; one
// whose address cannot be parsed is denied without asking.
using NewWindowHandler =
    std::function<NewWindowResponse(const url::Url&, NewWindowFeatures features)>;
using TitleHandler = std::function<void(WebviewWindow, std::string title)>;
// Download: true allows it (false cancels it).
using DownloadHandler = std::function<bool(WebviewWindow, DownloadEvent&)>;

// How a platform decides a navigation to `address`: without a handler it
// proceeds; with one, an address the URL parser cannot read is refused (the
// handler could not judge it, and letting it through would pass the whole
// policy by) with a "[navigation] ..." line on standard error, and the
// handler decides every other one.
bool decide_navigation(const NavigationHandler& handler, std::string_view address);

// Everything a builder collects; the platform builds the window from it.
struct WindowSpec {
    std::string label;
    WindowContent content;
    std::string title;
    std::optional<LogicalSize> inner_size;
    std::optional<LogicalSize> min_inner_size;
    std::optional<LogicalPosition> position;
    bool center = false;
    bool visible = true;
    // Injected at document start in the main frame only, in this order.
    std::vector<std::string> initialization_scripts;
    bool zoom_hotkeys_enabled = false;
    std::shared_ptr<RelatedWebview> related_webview;
    NavigationHandler on_navigation;
    NewWindowHandler on_new_window;
    TitleHandler on_document_title_changed;
    DownloadHandler on_download;
};

// One built window as the platform implements it.
class WindowCore {
  public:
    virtual ~WindowCore() = default;

    virtual const std::string& label() const = 0;
    virtual AppHandle app_handle() const = 0;
    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status unminimize() = 0;
    virtual Status set_focus() = 0;
    virtual Status set_title(std::string title) = 0;
    virtual Result<bool> is_visible() = 0;
    // Runs a script in the main frame; the result is not awaited.
    virtual Status eval(std::string script) = 0;
    // The address the webview reports for its current document.
    virtual Result<std::string> url_text() = 0;
    virtual Status close() = 0;
    virtual NativeWindow native_window() = 0;
    // Runs `action` on the main thread with the platform webview
    // (a WebKitWebView* here).
    virtual Status with_webview(std::function<void(void* platform_webview)> action) = 0;
    // Hands the page's panels and prints to `delegate` from now on, in place
    // of any delegate set before.
    virtual Status set_ui_delegate(UiDelegate delegate) = 0;
};

// A handle to a built window: cheap to copy, usable from any thread (the
// operations hop to the main thread). After the window closed, operations
// fail with an error.
class WebviewWindow {
  public:
    explicit WebviewWindow(std::shared_ptr<WindowCore> core);

    const std::string& label() const { return core_->label(); }
    AppHandle app_handle() const { return core_->app_handle(); }
    Status show() const { return core_->show(); }
    Status hide() const { return core_->hide(); }
    Status unminimize() const { return core_->unminimize(); }
    Status set_focus() const { return core_->set_focus(); }
    Status set_title(std::string title) const { return core_->set_title(std::move(title)); }
    Result<bool> is_visible() const { return core_->is_visible(); }
    Status eval(std::string script) const { return core_->eval(std::move(script)); }
    // The current document's address, parsed; an error when the webview
    // cannot report one or the text does not parse.
    Result<url::Url> url() const;
    Status close() const { return core_->close(); }
    NativeWindow native_window() const { return core_->native_window(); }
    Status with_webview(std::function<void(void*)> action) const {
        return core_->with_webview(std::move(action));
    }
    Status set_ui_delegate(UiDelegate delegate) const {
        return core_->set_ui_delegate(std::move(delegate));
    }

    WindowCore& core() const { return *core_; }

  private:
    std::shared_ptr<WindowCore> core_;
};

class WebviewWindowBuilder {
  public:
    WebviewWindowBuilder(AppHandle app, std::string label, WindowContent content);

    WebviewWindowBuilder& title(std::string text);
    WebviewWindowBuilder& inner_size(double width, double height);
    WebviewWindowBuilder& min_inner_size(double width, double height);
    WebviewWindowBuilder& position(double x, double y);
    WebviewWindowBuilder& center();
    WebviewWindowBuilder& visible(bool shown);
    WebviewWindowBuilder& initialization_script_for_main_frame(std::string script);
    WebviewWindowBuilder& zoom_hotkeys_enabled(bool enabled);
    // The webview that asked for this window (a pop-up); see NewWindowFeatures.
    WebviewWindowBuilder& related_webview(std::shared_ptr<RelatedWebview> opener);
    WebviewWindowBuilder& on_navigation(NavigationHandler handler);
    WebviewWindowBuilder& on_new_window(NewWindowHandler handler);
    WebviewWindowBuilder& on_document_title_changed(TitleHandler handler);
    WebviewWindowBuilder& on_download(DownloadHandler handler);

    const WindowSpec& spec() const { return spec_; }

    // Main thread only. Fails when the label is taken or the platform
    // cannot create the window.
    Result<WebviewWindow> build() const;

  private:
    AppHandle app_;
    WindowSpec spec_;
};

}  // namespace corvella_shell::framework
