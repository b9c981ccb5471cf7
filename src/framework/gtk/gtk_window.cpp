#include "framework/gtk/gtk_window.hpp"

#include <fmt/format.h>
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "framework/api/protocol.hpp"
#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/gtk_app.hpp"
#include "framework/gtk/gtk_platform.hpp"
#include "framework/gtk/menu_bar.hpp"
#include "framework/gtk/ui_delegate_signals.hpp"
#include "framework/gtk/windowing_system.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::gtk {
namespace {

constexpr double ZOOM_STEP = 0.1;
constexpr double ZOOM_MIN = 0.3;
constexpr double ZOOM_MAX = 5.0;
constexpr const char* WINDOW_KEY = "corvella-window";

GtkWindowCore* core_of(gpointer data) {
    return static_cast<GtkWindowCore*>(data);
}

gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    return core_of(data)->on_decide_policy(decision, type);
}

GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    return core_of(data)->on_create(action);
}

void ready_to_show_cb(WebKitWebView*, gpointer data) {
    core_of(data)->on_ready_to_show();
}

gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return core_of(data)->on_script_dialog(dialog);
}

gboolean print_cb(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
    return core_of(data)->on_print(operation);
}

void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        core_of(data)->on_load_committed();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        core_of(data)->on_load_finished();
    }
}

void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    core_of(data)->on_web_process_terminated(reason);
}

void title_cb(GObject*, GParamSpec*, gpointer data) {
    core_of(data)->on_title_changed();
}

void close_request_cb(WebKitWebView*, gpointer data) {
    (void)core_of(data)->close();
}

gboolean key_press_cb(GtkWidget*, GdkEventKey* event, gpointer data) {
    return core_of(data)->on_key_press(event);
}

gboolean delete_cb(GtkWidget*, GdkEvent*, gpointer data) {
    return core_of(data)->on_delete();
}

gboolean configure_cb(GtkWidget*, GdkEvent*, gpointer data) {
    core_of(data)->on_configure();
    return FALSE;
}

bool has_state(GtkWindow* window, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

void destroy_cb(GtkWidget*, gpointer data) {
    core_of(data)->on_destroyed();
}

Error window_gone(const std::string& label) {
    return Error(fmt::format("the window \"{}\" is closed", label));
}

const char* request_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
}

bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (headers == nullptr) {
        return false;
    }
    char* disposition = nullptr;
    if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
        return false;
    }
    bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
}

// The page's own reference for window.open: the view that asked.
class GtkRelatedWebview final : public RelatedWebview {
  public:
    explicit GtkRelatedWebview(WebKitWebView* view) : view_(retain(view)) {}
    WebKitWebView* view() const { return view_.get(); }

  private:
    GObjectPtr<WebKitWebView> view_;
};

}  // namespace

GtkWindowCore::GtkWindowCore(std::shared_ptr<GtkApp> app, WindowSpec spec)
    : app_(app), spec_(std::move(spec)) {}

GtkWindowCore::~GtkWindowCore() = default;

Result<std::shared_ptr<GtkWindowCore>> GtkWindowCore::create(const std::shared_ptr<GtkApp>& app,
                                                             const WindowSpec& spec) {
    std::shared_ptr<GtkWindowCore> core(new GtkWindowCore(app, spec));
    if (Status made = core->create_webview(); !made) {
        return std::unexpected(made.error());
    }
    core->connect_webview_signals();
    // The first load starts WebKit's web process, which takes longer to
    // start than anything else here: loading before the window and its menu
    // bar are built lets the process start while they are made.
    core->start_loading();
    core->create_window();
    core->connect_window_signals();
    return core;
}

Status GtkWindowCore::create_webview() {
    std::shared_ptr<GtkApp> app = app_.lock();
    content_manager_ = adopt(webkit_user_content_manager_new());
    install_user_scripts(content_manager_.get(), app->bridge_secret());

    WebKitWebView* view = nullptr;
    auto* related = dynamic_cast<GtkRelatedWebview*>(spec_.related_webview.get());
    if (related != nullptr) {
        view =
            WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view(),
                                         "user-content-manager", content_manager_.get(), nullptr));
    } else {
        view =
            WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context(),
                                         "user-content-manager", content_manager_.get(), nullptr));
    }
    if (view == nullptr) {
        return fail(fmt::format("failed to create the webview of window \"{}\"", spec_.label));
    }
    webview_ = retain(view);
    g_object_set_data(G_OBJECT(view), WINDOW_KEY, this);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    if (spec_.content.is_app_asset()) {
        // The program's own page (the boot page) is small but animated. Without a
        // GPU, accelerated compositing paints each of its frames in software, and
        // WebKit then held the commit of the next page for 100-200 ms behind those
        // frames; drawn directly, the page costs little and the next page commits
        // at once. Compositing comes on with the first page from elsewhere.
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        compositing_deferred_ = true;
    }
    return {};
}

void GtkWindowCore::create_window() {
    std::shared_ptr<GtkApp> app = app_.lock();
    window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_window_set_title(window_.get(), spec_.title.c_str());
    // The label tells the program's windows apart for the desktop (X11's
    // WM_WINDOW_ROLE), as it does inside the program.
    gtk_window_set_role(window_.get(), spec_.label.c_str());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (app->menu()) {
        GtkWidget* bar = build_menu_bar(*app->menu(), *this, *app);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        gtk_widget_show_all(bar);
        gtk_widget_get_preferred_height(bar, nullptr, &menu_height_);
    }
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(webview_.get()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_.get()), box);
    gtk_widget_show_all(box);

    if (spec_.min_inner_size) {
        gtk_widget_set_size_request(GTK_WIDGET(webview_.get()),
                                    static_cast<gint>(spec_.min_inner_size->width),
                                    static_cast<gint>(spec_.min_inner_size->height));
    }
    if (spec_.inner_size) {
        gtk_window_set_default_size(window_.get(), static_cast<gint>(spec_.inner_size->width),
                                    static_cast<gint>(spec_.inner_size->height) + menu_height_);
    }
    if (spec_.center) {
        gtk_window_set_position(window_.get(), GTK_WIN_POS_CENTER);
    } else if (spec_.position) {
        gtk_window_move(window_.get(), static_cast<gint>(spec_.position->x),
                        static_cast<gint>(spec_.position->y));
    }
}

void GtkWindowCore::install_user_scripts(WebKitUserContentManager* manager,
                                         const std::string& bridge_secret) {
    auto add = [manager](const std::string& source, const char* world) {
        WebKitUserScript* script =
            world == nullptr
                ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                         nullptr)
                : webkit_user_script_new_for_world(
                      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    };
    add(page_bridge_script(), nullptr);
    add(relay_bridge_script(bridge_secret), BRIDGE_WORLD);
    for (const std::string& source : spec_.initialization_scripts) {
        add(source, nullptr);
    }
}

void GtkWindowCore::connect_webview_signals() {
    WebKitWebView* view = webview_.get();
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy_cb), this);
    g_signal_connect(view, "create", G_CALLBACK(create_cb), this);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(ready_to_show_cb), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog_cb), this);
    g_signal_connect(view, "print", G_CALLBACK(print_cb), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(title_cb), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
    g_signal_connect(view, "close", G_CALLBACK(close_request_cb), this);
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
        std::string address = spec_.content.address();
        webkit_web_view_load_uri(webview_.get(), address.c_str());
    }
}

void GtkWindowCore::start() {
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
    std::shared_ptr<GtkApp> app = app_.lock();
    if (!app) {
        panic("the application ended before its window");
    }
    return app->handle();
}

WebviewWindow GtkWindowCore::handle() {
    return WebviewWindow(shared_from_this());
}

Status GtkWindowCore::on_main(const std::function<Status()>& operation) {
    if (closed_.load()) {
        return std::unexpected(window_gone(spec_.label));
    }
    Status result = fail("the event loop is not running");
    gtk_platform().run_on_main_and_wait([&] {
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
        std::shared_ptr<GtkApp> app = app_.lock();
        present_window(window_.get(),
                       app ? app->launch_activation().take() : std::optional<std::string>());
        gtk_widget_grab_focus(GTK_WIDGET(webview_.get()));
        return Status{};
    });
}

Status GtkWindowCore::set_title(std::string title) {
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
        webkit_web_view_evaluate_javascript(webview_.get(), script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        return Status{};
    });
}

Result<std::string> GtkWindowCore::url_text() {
    std::optional<std::string> address;
    Status asked = on_main([this, &address] {
        if (const char* uri = webkit_web_view_get_uri(webview_.get()); uri != nullptr) {
            address = uri;
        }
        return Status{};
    });
    if (!asked) {
        return std::unexpected(asked.error());
    }
    if (!address) {
        return fail(fmt::format("the webview of window \"{}\" has no address", spec_.label));
    }
    return *address;
}

Status GtkWindowCore::close() {
    return on_main([this] {
        gtk_window_close(window_.get());
        return Status{};
    });
}

NativeWindow GtkWindowCore::native_window() {
    return NativeWindow{closed_.load() ? nullptr : window_.get()};
}

Status GtkWindowCore::with_webview(std::function<void(void*)> action) {
    return on_main([this, &action] {
        action(webview_.get());
        return Status{};
    });
}

Status GtkWindowCore::set_ui_delegate(UiDelegate delegate) {
    return on_main([this, &delegate] {
        ui_delegate_ = std::move(delegate);
        return Status{};
    });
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

gboolean GtkWindowCore::on_decide_policy(WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (decide_navigation(spec_.on_navigation, request_uri(action))) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(response_decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response_decision) ||
            is_attachment(response)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
    }
    // New-window actions go on to the "create" signal, where they are decided.
    return FALSE;
}

GtkWidget* GtkWindowCore::on_create(WebKitNavigationAction* action) {
    std::string address = request_uri(action);
    if (address.empty()) {
        address = "about:blank";
    }
    std::optional<url::Url> target = url::parse(address);
    if (!target || !spec_.on_new_window) {
        return nullptr;
    }
    NewWindowFeatures features;
    features.opener = std::make_shared<GtkRelatedWebview>(webview_.get());
    NewWindowResponse response = spec_.on_new_window(*target, std::move(features));
    if (!response.window) {
        return nullptr;
    }
    auto* popup = dynamic_cast<GtkWindowCore*>(&response.window->core());
    if (popup == nullptr || popup->closed_.load()) {
        return nullptr;
    }
    // WebKit takes the returned reference.
    return GTK_WIDGET(g_object_ref(popup->webview()));
}

void GtkWindowCore::on_ready_to_show() {
    WebKitWindowProperties* properties = webkit_web_view_get_window_properties(webview_.get());
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    // WebKit measures the new window before its page has a size: when the
    // page asked for none, it reports the window's own default size (menu
    // bar included); otherwise the size the page asked for its content.
    int default_width = 0;
    int default_height = 0;
    gtk_window_get_default_size(window_.get(), &default_width, &default_height);
    const bool size_asked = geometry.width > 0 && geometry.height > 0 &&
                            (geometry.width != default_width || geometry.height != default_height);
    if (size_asked) {
        gtk_window_resize(window_.get(), geometry.width, geometry.height + menu_height_);
    }
    // Likewise (0, 0) when the page asked for no position: the window
    // manager places the window then.
    if (geometry.x != 0 || geometry.y != 0) {
        gtk_window_move(window_.get(), geometry.x, geometry.y);
    }
    if (show_when_ready_) {
        show_when_ready_ = false;
        gtk_widget_show(GTK_WIDGET(window_.get()));
    }
}

void GtkWindowCore::on_load_finished() {
    crashes_while_loading_ = 0;
}

// A web process that crashed (or was ended for its memory use) leaves the
// view frozen on its last frame: nothing on the page runs any more, so a boot
// page would never enter the console. Reloading starts a fresh process.
void GtkWindowCore::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;  // ended on purpose
    }
    const char* uri = webkit_web_view_get_uri(webview_.get());
    const char* why =
        reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "exceeded its memory limit";
    constexpr int RELOADS_WHILE_LOADING = 3;
    if (++crashes_while_loading_ > RELOADS_WHILE_LOADING) {
        std::fprintf(stderr, "[webview] the web process %s again on %s; not reloading\n", why,
                     uri != nullptr ? uri : "(no page)");
        return;
    }
    std::fprintf(stderr, "[webview] the web process %s on %s; reloading\n", why,
                 uri != nullptr ? uri : "(no page)");
    webkit_web_view_reload(webview_.get());
}

void GtkWindowCore::on_load_committed() {
    if (!compositing_deferred_) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(webview_.get());
    const std::string_view address = uri != nullptr ? uri : "";
    const bool own_page =
        address.starts_with(ASSET_SCHEME) && address.substr(ASSET_SCHEME.size()).starts_with(":");
    if (own_page) {
        return;
    }
    compositing_deferred_ = false;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(webview_.get()),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

void GtkWindowCore::on_title_changed() {
    if (!spec_.on_document_title_changed) {
        return;
    }
    const char* title = webkit_web_view_get_title(webview_.get());
    spec_.on_document_title_changed(handle(), title != nullptr ? title : "");
}

gboolean GtkWindowCore::on_key_press(GdkEventKey* event) {
    if (!spec_.zoom_hotkeys_enabled || (event->state & GDK_CONTROL_MASK) == 0) {
        return FALSE;
    }
    WebKitWebView* view = webview_.get();
    double zoom = webkit_web_view_get_zoom_level(view);
    switch (event->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add:
            zoom += ZOOM_STEP;
            break;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract:
            zoom -= ZOOM_STEP;
            break;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
            zoom = 1.0;
            break;
        default:
            return FALSE;
    }
    webkit_web_view_set_zoom_level(view, std::clamp(zoom, ZOOM_MIN, ZOOM_MAX));
    return TRUE;
}

bool GtkWindowCore::handle_download(DownloadEvent& event) {
    return !spec_.on_download || spec_.on_download(handle(), event);
}

void GtkWindowCore::restore_state() {
    std::shared_ptr<GtkApp> app = app_.lock();
    facilities::WindowStateStore* store = app ? app->window_state() : nullptr;
    if (store == nullptr || !store->tracks(spec_.label)) {
        return;
    }
    std::optional<facilities::WindowGeometry> saved = store->find(spec_.label);
    if (!saved) {
        return;
    }
    GtkWindow* window = window_.get();
    if (store->restores(STATE_SIZE) && saved->width > 0 && saved->height > 0) {
        gtk_window_resize(window, saved->width, saved->height);
    }
    if (store->restores(STATE_POSITION) && saved->position && places_windows_where_asked(window)) {
        gtk_window_set_position(window, GTK_WIN_POS_NONE);
        gtk_window_move(window, saved->position->x, saved->position->y);
    }
    if (store->restores(STATE_DECORATIONS)) {
        gtk_window_set_decorated(window, saved->decorated);
    }
    if (store->restores(STATE_MAXIMIZED) && saved->maximized) {
        gtk_window_maximize(window);
    }
    if (store->restores(STATE_FULLSCREEN) && saved->fullscreen) {
        gtk_window_fullscreen(window);
    }
    if (store->restores(STATE_VISIBLE) && !saved->visible) {
        spec_.visible = false;
    }
    normal_geometry_ = *saved;
    has_normal_geometry_ = true;
}

void GtkWindowCore::on_configure() {
    GtkWindow* window = window_.get();
    if (has_state(window, GDK_WINDOW_STATE_MAXIMIZED) ||
        has_state(window, GDK_WINDOW_STATE_FULLSCREEN)) {
        return;
    }
    gtk_window_get_size(window, &normal_geometry_.width, &normal_geometry_.height);
    normal_geometry_.position = window_position(window);
    has_normal_geometry_ = true;
}

void GtkWindowCore::remember_state(facilities::WindowStateStore& store) {
    if (closed_.load() || !store.tracks(spec_.label)) {
        return;
    }
    GtkWindow* window = window_.get();
    if (!has_normal_geometry_) {
        on_configure();
    }
    facilities::WindowGeometry geometry = normal_geometry_;
    geometry.maximized = has_state(window, GDK_WINDOW_STATE_MAXIMIZED);
    geometry.fullscreen = has_state(window, GDK_WINDOW_STATE_FULLSCREEN);
    geometry.visible = gtk_widget_get_visible(GTK_WIDGET(window));
    geometry.decorated = gtk_window_get_decorated(window);
    store.remember(spec_.label, geometry);
}

// The window is about to close: its state is saved while it still exists.
gboolean GtkWindowCore::on_delete() {
    std::shared_ptr<GtkApp> app = app_.lock();
    if (facilities::WindowStateStore* store = app ? app->window_state() : nullptr) {
        remember_state(*store);
        if (Status saved = store->save(); !saved) {
            std::fprintf(stderr, "[window-state] %s\n", saved.error().display().c_str());
        }
    }
    return FALSE;
}

void GtkWindowCore::on_destroyed() {
    if (closed_.exchange(true)) {
        return;
    }
    g_signal_handlers_disconnect_by_data(webview_.get(), this);
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    g_object_set_data(G_OBJECT(webview_.get()), WINDOW_KEY, nullptr);
    if (std::shared_ptr<GtkApp> app = app_.lock()) {
        app->window_destroyed(spec_.label);  // may drop the last owner of this core
    }
}

GtkWindowCore* window_of(WebKitWebView* view) {
    return view == nullptr
               ? nullptr
               : static_cast<GtkWindowCore*>(g_object_get_data(G_OBJECT(view), WINDOW_KEY));
}

}  // namespace corvella_shell::framework::gtk
