/*
 * Builds one application window around a GtkWebview and serves it: create makes the webview,
 * starts loading, builds the GTK window with its optional menu bar, then connects the window's
 * signals, and start restores saved geometry and shows it. Public operations may come from any
 * thread; on_main runs them on the main thread and refuses them once the window is closed. As the
 * webview's WebviewEvents the core answers navigation, pop-ups, dialogs, printing and title
 * changes from its WindowSpec and UI delegate. delete-event saves the window state; destroy marks
 * the core closed, disconnects every handler and tells the host. A key on the WebKitWebView leads
 * back to its core through window_of.
 */
#include "framework/gtk/gtk_window.hpp"

#include <fmt/format.h>

#include "framework/gtk/gtk_platform.hpp"
#include "framework/gtk/menu_bar.hpp"
#include "framework/gtk/popup_creation.hpp"
#include "framework/gtk/ui_delegate_signals.hpp"
#include "framework/gtk/zoom_keys.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// Object-data key on the WebKitWebView that points back to its GtkWindowCore; window_of reads it
// and on_destroyed clears it.
constexpr const char* WINDOW_KEY = "corvella-window";

GtkWindowCore* core_of(gpointer data) {
    return static_cast<GtkWindowCore*>(data);
}

// Returning TRUE when a zoom key was handled stops GTK from passing the key on to the webview.
gboolean key_press_cb(GtkWidget*, GdkEventKey* event, gpointer data) {
    return core_of(data)->on_key_press(*event);
}

// on_delete's FALSE lets GTK go on and destroy the window.
gboolean delete_cb(GtkWidget*, GdkEvent*, gpointer data) {
    return core_of(data)->on_delete();
}

gboolean configure_cb(GtkWidget*, GdkEvent*, gpointer data) {
    core_of(data)->on_configure();
    // FALSE lets GTK's own handling of the resize or move go on.
    return FALSE;
}

void destroy_cb(GtkWidget*, gpointer data) {
    core_of(data)->on_destroyed();
}

Error window_gone(const std::string& label) {
    return Error(fmt::format("the window \"{}\" is closed", label));
}

}  // namespace

GtkWindowCore::GtkWindowCore(std::weak_ptr<WindowHost> host, WindowSpec spec)
    : host_(std::move(host)), spec_(std::move(spec)) {}

GtkWindowCore::~GtkWindowCore() = default;

Result<std::shared_ptr<GtkWindowCore>> GtkWindowCore::create(std::weak_ptr<WindowHost> host,
                                                             const WindowSpec& spec,
                                                             const WindowEnvironment& environment) {
    // A webview failure returns before any GTK window exists, so only the webview has been made at
    // that point.
    std::shared_ptr<GtkWindowCore> core(new GtkWindowCore(std::move(host), spec));
    if (Status made = core->create_webview(environment); !made) {
        return std::unexpected(made.error());
    }
    // The first load starts WebKit's web process, which takes longer to
    // start than anything else here: loading before the window and its menu
    // bar are built lets the process start while they are made.
    core->start_loading();
    core->create_window(environment);
    core->connect_window_signals();
    return core;
}

Status GtkWindowCore::create_webview(const WindowEnvironment& environment) {
    // The core itself is the WebviewEvents, so the webview's page signals land in the handlers
    // below; a pop-up is built beside its opener's view.
    webview_ =
        GtkWebview::create(WebviewSetup{.web_context = environment.web_context,
                                        .related_view = opener_view(spec_.related_webview.get()),
                                        .bridge_secret = environment.bridge_secret,
                                        .initialization_scripts = spec_.initialization_scripts,
                                        .own_page = spec_.content.is_app_asset()},
                           *this);
    if (!webview_) {
        return fail(fmt::format("failed to create the webview of window \"{}\"", spec_.label));
    }
    // Stored once the view exists, so window_of can find this core from the view for the rest of
    // its life.
    g_object_set_data(G_OBJECT(webview()), WINDOW_KEY, this);
    return {};
}

void GtkWindowCore::create_window(const WindowEnvironment& environment) {
    window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_window_set_title(window_.get(), spec_.title.c_str());
    // The label tells the program's windows apart for the desktop (X11's
    // WM_WINDOW_ROLE), as it does inside the program.
    gtk_window_set_role(window_.get(), spec_.label.c_str());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (environment.menu != nullptr) {
        GtkWidget* bar = build_menu_bar(*environment.menu, window_.get(), GTK_WIDGET(webview()),
                                        *environment.menu_host);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        gtk_widget_show_all(bar);
        // The bar's preferred height is added to the default height below, so inner_size means the
        // webview's size: an 800x600 inner size with a 30-pixel bar gives an 800x630 window.
        gtk_widget_get_preferred_height(bar, nullptr, &menu_height_);
    }
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(webview()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_.get()), box);
    gtk_widget_show_all(box);

    if (spec_.min_inner_size) {
        // The minimum is set on the webview, not the window, so the menu bar's height comes on top
        // of it.
        gtk_widget_set_size_request(GTK_WIDGET(webview()),
                                    static_cast<gint>(spec_.min_inner_size->width),
                                    static_cast<gint>(spec_.min_inner_size->height));
    }
    if (spec_.inner_size) {
        gtk_window_set_default_size(window_.get(), static_cast<gint>(spec_.inner_size->width),
                                    static_cast<gint>(spec_.inner_size->height) + menu_height_);
    }
    // center wins over an explicit position when both are set.
    if (spec_.center) {
        gtk_window_set_position(window_.get(), GTK_WIN_POS_CENTER);
    } else if (spec_.position) {
        gtk_window_move(window_.get(), static_cast<gint>(spec_.position->x),
                        static_cast<gint>(spec_.position->y));
    }
}

void GtkWindowCore::connect_window_signals() {
    g_signal_connect(window_.get(), "key-press-event", G_CALLBACK(key_press_cb), this);
    g_signal_connect(window_.get(), "delete-event", G_CALLBACK(delete_cb), this);
    g_signal_connect(window_.get(), "configure-event", G_CALLBACK(configure_cb), this);
    g_signal_connect(window_.get(), "destroy", G_CALLBACK(destroy_cb), this);
}

void GtkWindowCore::start_loading() {
    // WebKit loads a pop-up's page itself.
    if (!spec_.related_webview) {
        webview_->load(spec_.content.address());
    }
}

void GtkWindowCore::start() {
    // Geometry is restored before showing; when geometry_.restore reports true, spec_.visible is
    // cleared so the show below is skipped.
    restore_state();
    if (spec_.related_webview) {
        // WebKit says when a pop-up's page may be shown.
        show_when_ready_ = spec_.visible;
        return;
    }
    if (spec_.visible) {
        gtk_widget_show(GTK_WIDGET(window_.get()));
    }
}

AppHandle GtkWindowCore::app_handle() const {
    std::shared_ptr<WindowHost> host = host_.lock();
    // The core holds only a weak pointer to its host, so an application that has already ended is
    // a panic rather than a handle.
    if (!host) {
        panic("the application ended before its window");
    }
    return host->handle();
}

WebviewWindow GtkWindowCore::handle() {
    return WebviewWindow(shared_from_this());
}

Status GtkWindowCore::on_main(const std::function<Status()>& operation) {
    // First check, before posting: a closed window fails at once.
    if (closed_.load()) {
        return std::unexpected(window_gone(spec_.label));
    }
    // This error stays the answer only when run_on_main_and_wait returns without running the
    // operation, that is off the main thread with no loop running.
    Status result = fail("the event loop is not running");
    gtk_platform().run_on_main_and_wait([&] {
        // Checked again on the main thread, because the window may have been destroyed between the
        // first check and this job running.
        result = closed_.load() ? Status(std::unexpected(window_gone(spec_.label))) : operation();
    });
    return result;
}

Status GtkWindowCore::show() {
    return on_main([this] {
        gtk_widget_show(GTK_WIDGET(window_.get()));
        return Status{};
    });
}

Status GtkWindowCore::hide() {
    return on_main([this] {
        gtk_widget_hide(GTK_WIDGET(window_.get()));
        return Status{};
    });
}

Status GtkWindowCore::unminimize() {
    return on_main([this] {
        gtk_window_deiconify(window_.get());
        return Status{};
    });
}

Status GtkWindowCore::set_focus() {
    return on_main([this] {
        std::shared_ptr<WindowHost> host = host_.lock();
        present_window(window_.get(),
                       host ? host->launch_activation().take() : std::optional<std::string>());
        gtk_widget_grab_focus(GTK_WIDGET(webview()));
        return Status{};
    });
}

Status GtkWindowCore::set_title(std::string title) {
    // Capturing by reference is fine because on_main returns only after the operation has run.
    return on_main([this, &title] {
        gtk_window_set_title(window_.get(), title.c_str());
        return Status{};
    });
}

Result<bool> GtkWindowCore::is_visible() {
    bool visible = false;
    Status asked = on_main([this, &visible] {
        visible = gtk_widget_get_visible(GTK_WIDGET(window_.get()));
        return Status{};
    });
    if (!asked) {
        return std::unexpected(asked.error());
    }
    return visible;
}

Status GtkWindowCore::eval(std::string script) {
    return on_main([this, &script] {
        // Nothing waits for the script: no cancellable and no callback are given, so its result
        // and any error are dropped; the explicit length passes the whole string.
        webkit_web_view_evaluate_javascript(webview(), script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        return Status{};
    });
}

Result<std::string> GtkWindowCore::url_text() {
    std::optional<std::string> address;
    Status asked = on_main([this, &address] {
        if (const char* uri = webkit_web_view_get_uri(webview()); uri != nullptr) {
            address = uri;
        }
        return Status{};
    });
    if (!asked) {
        return std::unexpected(asked.error());
    }
    if (!address) {
        // A view that has never been given a URI has no address, which is reported as an error
        // rather than an empty string.
        return fail(fmt::format("the webview of window \"{}\" has no address", spec_.label));
    }
    return *address;
}

Status GtkWindowCore::close() {
    return on_main([this] {
        // gtk_window_close goes through delete-event as a user's close does, so on_delete saves
        // the state first.
        gtk_window_close(window_.get());
        return Status{};
    });
}

NativeWindow GtkWindowCore::native_window() {
    // Null once the window is closed, so callers do not get a handle to a destroyed window.
    return NativeWindow{closed_.load() ? nullptr : window_.get()};
}

Status GtkWindowCore::with_webview(std::function<void(void*)> action) {
    return on_main([this, &action] {
        // The action receives the WebKitWebView pointer as void*.
        action(webview());
        return Status{};
    });
}

Status GtkWindowCore::set_ui_delegate(UiDelegate delegate) {
    return on_main([this, &delegate] {
        // Set on the main thread, the same thread that copies the delegate in the dialog and print
        // handlers.
        ui_delegate_ = std::move(delegate);
        return Status{};
    });
}

bool GtkWindowCore::allows_navigation(std::string_view address) {
    return decide_navigation(spec_.on_navigation, address);
}

GtkWidget* GtkWindowCore::on_create(WebKitNavigationAction* action) {
    return create_popup(webview(), action, spec_.on_new_window);
}

void GtkWindowCore::on_ready_to_show() {
    apply_popup_geometry(webview(), window_.get(), menu_height_);
    if (show_when_ready_) {
        // Cleared before showing, so a second ready-to-show signal shows nothing again.
        show_when_ready_ = false;
        gtk_widget_show(GTK_WIDGET(window_.get()));
    }
}

// The delegate runs a modal loop; it works on a copy, so that a delegate set
// meanwhile does not destroy the one that is running.
gboolean GtkWindowCore::on_script_dialog(WebKitScriptDialog* dialog) {
    const UiDelegate delegate = ui_delegate_;
    return answer_script_dialog(delegate, handle(), dialog);
}

gboolean GtkWindowCore::on_print(WebKitPrintOperation* operation) {
    const UiDelegate delegate = ui_delegate_;
    return answer_print(delegate, handle(), operation);
}

void GtkWindowCore::on_title_changed(std::string title) {
    if (spec_.on_document_title_changed) {
        spec_.on_document_title_changed(handle(), std::move(title));
    }
}

void GtkWindowCore::on_close_requested() {
    (void)close();
}

gboolean GtkWindowCore::on_key_press(const GdkEventKey& event) {
    // Zoom keys are applied only when the spec enables them; otherwise every key goes on to the
    // webview.
    return spec_.zoom_hotkeys_enabled && apply_zoom_key(webview(), event) ? TRUE : FALSE;
}

std::function<bool(DownloadEvent&)> GtkWindowCore::download_handler() {
    if (!spec_.on_download) {
        // An empty function when the spec has no download handler.
        return {};
    }
    // Binds the spec's handler to this window's handle, so the caller needs only the event.
    return [handler = spec_.on_download, window = handle()](DownloadEvent& event) {
        return handler(window, event);
    };
}

void GtkWindowCore::restore_state() {
    std::shared_ptr<WindowHost> host = host_.lock();
    facilities::WindowStateStore* store = host ? host->window_state() : nullptr;
    // Without a host or a state store nothing is restored and the spec's visibility stands.
    if (store != nullptr && geometry_.restore(window_.get(), *store, spec_.label)) {
        spec_.visible = false;
    }
}

void GtkWindowCore::on_configure() {
    // Each configure event updates the tracked geometry, so on_delete and remember_state record
    // the latest size and position.
    geometry_.follow(window_.get());
}

void GtkWindowCore::remember_state(facilities::WindowStateStore& store) {
    if (!closed_.load()) {
        // A closed window is skipped, because its GtkWindow no longer has a geometry to record.
        geometry_.record(window_.get(), store, spec_.label);
    }
}

// The window is about to close: its state is saved while it still exists.
gboolean GtkWindowCore::on_delete() {
    std::shared_ptr<WindowHost> host = host_.lock();
    if (facilities::WindowStateStore* store = host ? host->window_state() : nullptr) {
        remember_state(*store);
        // The file is written here, not only when the application exits, so a single window
        // closing keeps its geometry.
        save_window_state_file(*store);
    }
    return FALSE;
}

void GtkWindowCore::on_destroyed() {
    // exchange makes the teardown run once even if destroy fires again.
    if (closed_.exchange(true)) {
        return;
    }
    // Handlers go first, so no signal reaches the core while the host may be releasing it.
    webview_->disconnect();
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    // After this window_of returns null for this view.
    g_object_set_data(G_OBJECT(webview()), WINDOW_KEY, nullptr);
    if (std::shared_ptr<WindowHost> host = host_.lock()) {
        host->window_destroyed(spec_.label);  // may drop the last owner of this core
    }
}

GtkWindowCore* window_of(WebKitWebView* view) {
    // Null for a null view, for a view no core set up, and for one whose window was destroyed.
    return view == nullptr
               ? nullptr
               : static_cast<GtkWindowCore*>(g_object_get_data(G_OBJECT(view), WINDOW_KEY));
}

}  // namespace corvella_shell::framework::gtk
