/*
 * Implements the navigation decision, the window-content and new-window values, a window's parsed
 * address, and the window builder. The builder only records settings into a WindowSpec. build
 * hands that spec to the application core, which creates the window. WebviewWindow forwards to its
 * WindowCore and parses the address the core reports.
 */
#include "framework/api/window.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "framework/api/app.hpp"
#include "framework/api/protocol.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework {
namespace {

// The address as one line of text: control bytes become percent escapes.
std::string one_line(std::string_view address) {
    // Bytes 0x00 to 0x1F and 0x7F become upper-case two-digit escapes, so a newline turns into
    // "%0A" and the refusal log stays on one line. Every other byte, including UTF-8 bytes above
    // 0x7F, is copied as is.
    std::string line;
    for (char c : address) {
        // Casting first makes bytes above 0x7F compare as large values, not negative ones, where
        // char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            line += fmt::format("%{:02X}", byte);
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

bool decide_navigation(const NavigationHandler& handler, std::string_view address) {
    // With no handler there is no policy: every address proceeds, even one that would not parse.
    if (!handler) {
        return true;
    }
    const std::optional<url::Url> target = url::parse(address);
    if (!target) {
        std::fprintf(stderr, "[navigation] refused %s: not an address the program can read\n",
                     one_line(address).c_str());
        return false;
    }
    return handler(*target);
}

WindowContent WindowContent::app_asset(std::string path) {
    WindowContent content;
    // The path is stored as given; asset_url adds the scheme and host only when address() is
    // called.
    content.app_asset_ = true;
    content.target_ = std::move(path);
    return content;
}

WindowContent WindowContent::external(std::string address) {
    WindowContent content;
    content.target_ = std::move(address);
    return content;
}

std::string WindowContent::address() const {
    return app_asset_ ? asset_url(target_) : target_;
}

NewWindowResponse NewWindowResponse::create(WebviewWindow window) {
    // The window moves into a new shared_ptr; deny leaves the pointer empty, and that emptiness is
    // what marks a refusal.
    return {std::make_shared<WebviewWindow>(std::move(window))};
}

NewWindowResponse NewWindowResponse::deny() {
    return {};
}

WebviewWindow::WebviewWindow(std::shared_ptr<WindowCore> core) : core_(std::move(core)) {}

Result<url::Url> WebviewWindow::url() const {
    Result<std::string> text = core_->url_text();
    if (!text) {
        return std::unexpected(text.error());
    }
    std::optional<url::Url> parsed = url::parse(*text);
    if (!parsed) {
        // Text the core reports that does not parse becomes an error quoting that text.
        return fail("the webview reports an address that is not a URL: " + *text);
    }
    return std::move(*parsed);
}

WebviewWindowBuilder::WebviewWindowBuilder(AppHandle app, std::string label, WindowContent content)
    : app_(std::move(app)) {
    spec_.label = std::move(label);
    spec_.content = std::move(content);
}

WebviewWindowBuilder& WebviewWindowBuilder::title(std::string text) {
    spec_.title = std::move(text);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::inner_size(double width, double height) {
    spec_.inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::min_inner_size(double width, double height) {
    spec_.min_inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::position(double x, double y) {
    spec_.position = LogicalPosition{x, y};
    // position and center exclude each other, so whichever is called last wins: position() after
    // center() clears centring, and center() clears a set position.
    spec_.center = false;
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::center() {
    spec_.center = true;
    spec_.position.reset();
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::visible(bool shown) {
    spec_.visible = shown;
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::initialization_script_for_main_frame(
    std::string script) {
    // Scripts accumulate in call order and none is ever removed.
    spec_.initialization_scripts.push_back(std::move(script));
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::zoom_hotkeys_enabled(bool enabled) {
    spec_.zoom_hotkeys_enabled = enabled;
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::related_webview(
    std::shared_ptr<RelatedWebview> opener) {
    spec_.related_webview = std::move(opener);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_navigation(NavigationHandler handler) {
    spec_.on_navigation = std::move(handler);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_new_window(NewWindowHandler handler) {
    spec_.on_new_window = std::move(handler);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_document_title_changed(TitleHandler handler) {
    spec_.on_document_title_changed = std::move(handler);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_download(DownloadHandler handler) {
    spec_.on_download = std::move(handler);
    return *this;
}

Result<WebviewWindow> WebviewWindowBuilder::build() const {
    // The builder keeps its spec and passes it by const reference, so build may be called again;
    // each call asks the core for a new window under the same label.
    return app_.core().build_window(spec_);
}

}  // namespace corvella_shell::framework
