/*
 * Keeps the twin window's state behind one mutex and records each program-side operation through
 * record, which refuses once the window is closed. State changes only when recording succeeded.
 * Getters hand that state to the test, and the page-side entry points call the handlers from the
 * spec or the UI delegate. Handlers and the app's window_closed run with the mutex released. Entry
 * points that pass a WebviewWindow use shared_from_this, so the window must be owned by a
 * shared_ptr.
 */
#include "framework/testing/test_window.hpp"

#include "base/panic.hpp"
#include "framework/testing/test_app.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::twin {

// These initialisers read spec_ after it was moved in, which works because spec_ is declared
// before title_, url_ and visible_.
TestWindow::TestWindow(std::weak_ptr<TestApp> app, WindowSpec spec)
    : app_(std::move(app)),
      spec_(std::move(spec)),
      title_(spec_.title),
      url_(spec_.content.address()),
      visible_(spec_.visible) {}

AppHandle TestWindow::app_handle() const {
    std::shared_ptr<TestApp> app = app_.lock();
    // Panics instead of returning a handle once the TestApp is gone.
    if (!app) {
        panic("the window \"" + spec_.label + "\" outlived its application");
    }
    return app->handle();
}

Status TestWindow::record(std::string operation) {
    // Callers hold mutex_. After close nothing more is logged, so operations() ends with "close".
    if (closed_) {
        return fail("the window \"" + spec_.label + "\" is closed");
    }
    operations_.push_back(std::move(operation));
    return {};
}

Status TestWindow::show() {
    std::scoped_lock lock(mutex_);
    Status done = record("show");
    visible_ = visible_ || done.has_value();
    return done;
}

Status TestWindow::hide() {
    std::scoped_lock lock(mutex_);
    Status done = record("hide");
    visible_ = visible_ && !done.has_value();
    return done;
}

Status TestWindow::unminimize() {
    std::scoped_lock lock(mutex_);
    Status done = record("unminimize");
    minimized_ = minimized_ && !done.has_value();
    return done;
}

Status TestWindow::set_focus() {
    std::scoped_lock lock(mutex_);
    Status done = record("focus");
    focus_count_ += done.has_value() ? 1 : 0;
    return done;
}

Status TestWindow::set_title(std::string title) {
    std::scoped_lock lock(mutex_);
    Status done = record("title:" + title);
    if (done) {
        title_ = std::move(title);
    }
    return done;
}

Result<bool> TestWindow::is_visible() {
    std::scoped_lock lock(mutex_);
    if (closed_) {
        return fail("the window \"" + spec_.label + "\" is closed");
    }
    // A minimized window counts as not visible here, while visible() returns the raw flag.
    return visible_ && !minimized_;
}

Status TestWindow::eval(std::string script) {
    std::scoped_lock lock(mutex_);
    Status done = record("eval");
    if (done) {
        scripts_.push_back(std::move(script));
    }
    return done;
}

Result<std::string> TestWindow::url_text() {
    std::scoped_lock lock(mutex_);
    if (closed_) {
        return fail("the window \"" + spec_.label + "\" is closed");
    }
    return url_;
}

Status TestWindow::close() {
    {
        // The lock is dropped before the app is told, so window_closed runs without this
        // non-recursive mutex held. A repeated close fails in record and never reaches the app
        // again.
        std::scoped_lock lock(mutex_);
        Status done = record("close");
        if (!done) {
            return done;
        }
        closed_ = true;
        visible_ = false;
    }
    if (auto app = app_.lock()) {
        app->window_closed(spec_.label);
    }
    return {};
}

NativeWindow TestWindow::native_window() {
    std::scoped_lock lock(mutex_);
    // A null pointer means no native window: either the window is closed or drop_native_window was
    // called.
    return NativeWindow{closed_ || !native_available_ ? nullptr : this};
}

Status TestWindow::with_webview(std::function<void(void*)>) {
    return fail("the testing twin has no platform webview");
}

Status TestWindow::set_ui_delegate(UiDelegate delegate) {
    std::scoped_lock lock(mutex_);
    Status done = record("ui-delegate");
    if (done) {
        ui_delegate_ = std::move(delegate);
    }
    return done;
}

std::string TestWindow::title() const {
    std::scoped_lock lock(mutex_);
    return title_;
}

bool TestWindow::visible() const {
    std::scoped_lock lock(mutex_);
    return visible_;
}

bool TestWindow::minimized() const {
    std::scoped_lock lock(mutex_);
    return minimized_;
}

bool TestWindow::closed() const {
    std::scoped_lock lock(mutex_);
    return closed_;
}

int TestWindow::focus_count() const {
    std::scoped_lock lock(mutex_);
    return focus_count_;
}

std::vector<std::string> TestWindow::evaluated_scripts() const {
    std::scoped_lock lock(mutex_);
    return scripts_;
}

std::vector<std::string> TestWindow::operations() const {
    std::scoped_lock lock(mutex_);
    return operations_;
}

void TestWindow::set_minimized(bool minimized) {
    std::scoped_lock lock(mutex_);
    minimized_ = minimized;
}

void TestWindow::drop_native_window() {
    std::scoped_lock lock(mutex_);
    native_available_ = false;
}

bool TestWindow::request_navigation(const std::string& address) {
    // spec_ is const, so deciding needs no lock; only the address update does. A denial leaves
    // url_ unchanged.
    const bool allowed = decide_navigation(spec_.on_navigation, address);
    if (allowed) {
        std::scoped_lock lock(mutex_);
        url_ = address;
    }
    return allowed;
}

NewWindowResponse TestWindow::request_new_window(std::optional<std::string> address,
                                                 NewWindowFeatures features) {
    const std::optional<url::Url> parsed = url::parse(address.value_or("about:blank"));
    // A missing address is parsed as about:blank. An unparsable address or a missing handler
    // yields deny without calling anything.
    if (!parsed || !spec_.on_new_window) {
        return NewWindowResponse::deny();
    }
    return spec_.on_new_window(*parsed, std::move(features));
}

void TestWindow::change_document_title(std::string title) {
    if (spec_.on_document_title_changed) {
        if (auto app = app_.lock()) {
            // The window is looked up again by label, so nothing is reported once the app is gone
            // or has no window under that label.
            if (auto self = app->get_webview_window(spec_.label)) {
                spec_.on_document_title_changed(*self, std::move(title));
            }
        }
    }
}

// As on the platform, a download keeps its window's handler: one whose
// window closed meanwhile still ends in its events.
bool TestWindow::download(DownloadEvent& event) {
    // Without a handler the download goes on. closed_ is not checked, so the handler also runs
    // after close.
    return !spec_.on_download || spec_.on_download(WebviewWindow(shared_from_this()), event);
}

std::optional<ScriptDialogAnswer> TestWindow::script_dialog(const ScriptDialog& dialog) {
    UiDelegate delegate;
    {
        std::scoped_lock lock(mutex_);
        // The delegate is copied under the lock and called without it, so it may call back into
        // locking members of this window.
        delegate = ui_delegate_;
    }
    if (!delegate.on_script_dialog) {
        return std::nullopt;
    }
    return delegate.on_script_dialog(WebviewWindow(shared_from_this()), dialog);
}

PrintOutcome TestWindow::print() {
    class RecordedPrint final : public PrintRequest {
      public:
        void print_with_dialog(PrintSettings settings) override { settings_ = std::move(settings); }
        std::optional<PrintSettings> settings_;
    };
    UiDelegate delegate;
    {
        std::scoped_lock lock(mutex_);
        delegate = ui_delegate_;
    }
    if (!delegate.on_print) {
        return {};
    }
    RecordedPrint request;
    // The local request keeps only what print_with_dialog receives. A delegate that never calls it
    // yields delegated true with no settings.
    delegate.on_print(WebviewWindow(shared_from_this()), request);
    return {true, request.settings_};
}

}  // namespace corvella_shell::framework::twin
