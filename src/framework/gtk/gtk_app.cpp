#include "framework/gtk/gtk_app.hpp"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "base/panic.hpp"
#include "framework/api/command.hpp"
#include "framework/facilities/app_folders.hpp"
#include "framework/facilities/opener.hpp"
#include "framework/facilities/process.hpp"
#include "framework/gtk/asset_protocol.hpp"
#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/downloads.hpp"
#include "framework/gtk/gtk_platform.hpp"
#include "framework/gtk/window_geometry.hpp"
#include "framework/self_update/updater.hpp"

namespace corvella_shell::framework::gtk {
namespace {

void set_default_icon(const WindowIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() <
            static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
        return;
    }
    GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
    gtk_window_set_default_icon(pixbuf.get());
}

// Waits for `ready`, which a job of the main loop fulfils: from another
// thread by blocking, on the main thread by running the loop meanwhile.
void wait_on_loop(std::future<void>& ready) {
    if (!gtk_platform().is_main_thread()) {
        ready.wait();
        return;
    }
    while (ready.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

}  // namespace

namespace {

bool registers_single_instance(const AppSpec& spec) {
    return std::ranges::any_of(spec.facilities, [](const Facility& facility) {
        return std::holds_alternative<SingleInstanceFacility>(facility);
    });
}

// Claims the single instance when the application registered it (null when
// not). A second launch hands its arguments to the running instance and ends
// here with exit code 0.
Result<std::unique_ptr<facilities::InstanceListener>> claim_instance(const AppSpec& spec,
                                                                     std::string_view identifier) {
    if (!registers_single_instance(spec)) {
        return nullptr;
    }
    Result<std::filesystem::path> socket = facilities::single_instance_socket(identifier);
    if (!socket) {
        return std::unexpected(socket.error());
    }
    Result<facilities::LaunchMessage> launch = facilities::current_launch();
    if (!launch) {
        return std::unexpected(launch.error());
    }
    Result<facilities::InstanceClaim> claim = facilities::claim_single_instance(*socket, *launch);
    if (!claim) {
        return std::unexpected(claim.error());
    }
    if (std::holds_alternative<facilities::AnotherInstanceRuns>(*claim)) {
        facilities::exit_process(0);
    }
    return std::move(std::get<std::unique_ptr<facilities::InstanceListener>>(*claim));
}

}  // namespace

Result<std::shared_ptr<AppCore>> GtkPlatform::build_app(AppSpec spec, Context context) {
    // Before the display: a second launch must reach the running instance
    // (and end with 0) even where it could not open a window itself.
    Result<std::unique_ptr<facilities::InstanceListener>> instance =
        claim_instance(spec, context.identifier);
    if (!instance) {
        return std::unexpected(instance.error());
    }
    // The desktop entry installed with the program is named after the
    // application identifier and says so in StartupWMClass; launchers and
    // docks match windows to it by the X11 class and the Wayland app id,
    // taken from these names when a window is created. GDK derives its class
    // from the program name while it starts, capitalised, so the class is set
    // after it.
    g_set_prgname(context.identifier.c_str());
    if (Status display = ensure_display(); !display) {
        return std::unexpected(display.error());
    }
    gdk_set_program_class(context.identifier.c_str());
    Result<std::shared_ptr<GtkApp>> app =
        GtkApp::create(std::move(spec), std::move(context), std::move(*instance));
    if (!app) {
        return std::unexpected(app.error());
    }
    return std::shared_ptr<AppCore>(std::move(*app));
}

namespace {

// Pages see the user's preferred languages (navigator.languages) in the
// order GLib reads them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG. GLib
// also lists each name without codeset and modifier and ends with "C";
// only plain language names are passed on. Without any, WebKit keeps its
// own default.
void follow_preferred_languages(WebKitWebContext* web_context) {
    std::vector<const gchar*> languages;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        const std::string_view language(*name);
        if (language != "C" && language != "POSIX" &&
            language.find_first_of(".@") == std::string_view::npos) {
            languages.push_back(*name);
        }
    }
    if (!languages.empty()) {
        languages.push_back(nullptr);
        webkit_web_context_set_preferred_languages(web_context, languages.data());
    }
}

// The web view's website data (local storage, IndexedDB, HSTS, ...) and its
// HTTP cache go into folders named after the application identifier, like
// the program's other files. Left to itself WebKit names them after the
// process's program name, which is set elsewhere and for another purpose.
Result<GObjectPtr<WebKitWebContext>> new_web_context(std::string_view identifier) {
    Result<std::filesystem::path> data = facilities::data_folder(identifier);
    if (!data) {
        return std::unexpected(data.error());
    }
    Result<std::filesystem::path> cache = facilities::cache_folder(identifier);
    if (!cache) {
        return std::unexpected(cache.error());
    }
    GObjectPtr<WebKitWebsiteDataManager> website_data(webkit_website_data_manager_new(
        "base-data-directory", data->c_str(), "base-cache-directory", cache->c_str(), nullptr));
    return adopt(webkit_web_context_new_with_website_data_manager(website_data.get()));
}

}  // namespace

GtkApp::GtkApp(AppSpec spec, Context context,
               std::unique_ptr<facilities::InstanceListener> instance_listener)
    : spec_(std::move(spec)),
      context_(std::move(context)),
      instance_listener_(std::move(instance_listener)) {}

GtkApp::~GtkApp() = default;

Result<std::shared_ptr<GtkApp>> GtkApp::create(
    AppSpec spec, Context context,
    std::unique_ptr<facilities::InstanceListener> instance_listener) {
    std::shared_ptr<GtkApp> app(
        new GtkApp(std::move(spec), std::move(context), std::move(instance_listener)));
    if (Status ready = app->initialise(); !ready) {
        return std::unexpected(ready.error());
    }
    return app;
}

Status GtkApp::initialise() {
    runtime_ = Runtime::start(main_thread_dispatcher());
    for (const Facility& facility : spec_.facilities) {
        if (Status ready = initialise_facility(facility); !ready) {
            return ready;
        }
    }
    if (context_.assets) {
        context_.assets->setup();
    }
    Result<GObjectPtr<WebKitWebContext>> web_context = new_web_context(context_.identifier);
    if (!web_context) {
        return std::unexpected(web_context.error());
    }
    web_context_ = std::move(*web_context);
    follow_preferred_languages(web_context_.get());
    register_asset_protocol(web_context_.get(), context_.assets, context_.content_security_policy);
    bridge_secret_ = new_bridge_secret();
    register_ipc_scheme(web_context_.get(), weak_from_this());
    connect_downloads(web_context_.get());
    set_default_icon(context_.default_icon);
    if (spec_.menu) {
        Result<Menu> menu = spec_.menu(handle());
        if (!menu) {
            return std::unexpected(menu.error());
        }
        menu_ = std::move(*menu);
    }
    return {};
}

Status GtkApp::initialise_facility(const Facility& facility) {
    if (const auto* single = std::get_if<SingleInstanceFacility>(&facility)) {
        serve_later_launches(*single);
        return {};
    }
    if (const auto* state = std::get_if<WindowStateFacility>(&facility)) {
        Result<std::filesystem::path> file =
            facilities::WindowStateStore::default_file(context_.identifier, state->file_name);
        if (!file) {
            return std::unexpected(file.error());
        }
        window_state_ =
            std::make_unique<facilities::WindowStateStore>(*file, state->flags, state->filter);
        window_state_->load();
        return {};
    }
    if (std::holds_alternative<OpenerFacility>(facility)) {
        opener_ = std::make_unique<facilities::XdgOpener>();
    } else if (std::holds_alternative<ProcessFacility>(facility)) {
        process_facility_ = true;
    } else if (std::holds_alternative<UpdaterFacility>(facility)) {
        // Settings it cannot read fail the build, before any check runs.
        Result<self_update::UpdaterSettings> settings =
            self_update::read_updater_settings(context_.plugins);
        if (!settings) {
            return std::unexpected(settings.error());
        }
        updater_settings_ = *std::move(settings);
    }
    return {};
}

// The instance was claimed before the display was opened (see build_app);
// from here on later launches reach the callback on the runtime.
void GtkApp::serve_later_launches(const SingleInstanceFacility& settings) {
    if (!instance_listener_) {
        return;
    }
    std::weak_ptr<GtkApp> weak = weak_from_this();
    instance_listener_->start(*runtime_, [weak, callback = settings.on_second_instance](
                                             facilities::LaunchMessage message) {
        std::shared_ptr<GtkApp> app = weak.lock();
        if (app && callback) {
            // The callback posts its window operations to the main thread;
            // the token is dropped by a job posted after them.
            app->launch_activation_.hold(std::move(message.activation_token));
            callback(app->handle(), std::move(message.argv), std::move(message.cwd));
            gtk_platform().post_to_main([app] { (void)app->launch_activation_.take(); });
        }
    });
}

void GtkApp::save_window_state() {
    if (!window_state_) {
        return;
    }
    for (const WebviewWindow& window : webview_windows()) {
        if (auto* core = dynamic_cast<GtkWindowCore*>(&window.core())) {
            core->remember_state(*window_state_);
        }
    }
    save_window_state_file(*window_state_);
}

std::shared_ptr<GtkWindowCore> GtkApp::find_window(std::string_view label) {
    std::scoped_lock lock(windows_mutex_);
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

std::optional<WebviewWindow> GtkApp::get_webview_window(std::string_view label) {
    std::shared_ptr<GtkWindowCore> core = find_window(label);
    if (!core) {
        return std::nullopt;
    }
    return WebviewWindow(core);
}

std::vector<WebviewWindow> GtkApp::webview_windows() {
    std::scoped_lock lock(windows_mutex_);
    std::vector<WebviewWindow> windows;
    for (const auto& [label, core] : windows_) {
        windows.emplace_back(core);
    }
    return windows;
}

Result<WebviewWindow> GtkApp::build_window(const WindowSpec& spec) {
    if (!gtk_platform().is_main_thread()) {
        return fail("webview windows are built on the main thread");
    }
    if (find_window(spec.label)) {
        return fail(fmt::format("a webview with label `{}` already exists", spec.label));
    }
    const WindowEnvironment environment{.web_context = web_context_.get(),
                                        .bridge_secret = bridge_secret_,
                                        .menu = menu_ ? &*menu_ : nullptr,
                                        .menu_host = this};
    Result<std::shared_ptr<GtkWindowCore>> core =
        GtkWindowCore::create(weak_from_this(), spec, environment);
    if (!core) {
        return std::unexpected(core.error());
    }
    {
        std::scoped_lock lock(windows_mutex_);
        windows_.emplace(spec.label, *core);
    }
    (*core)->start();
    return WebviewWindow(*core);
}

Runtime& GtkApp::runtime() {
    return *runtime_;
}

Opener* GtkApp::opener() {
    return opener_.get();
}

Result<std::unique_ptr<UpdateChecker>> GtkApp::update_checker() {
    if (!updater_settings_) {
        panic("the updater facility is not registered");
    }
    return self_update::make_update_checker(*updater_settings_, context_.package_version);
}

Result<std::filesystem::path> GtkApp::user_folder(UserFolder folder) {
    return folder == UserFolder::Downloads ? facilities::downloads_folder()
                                           : facilities::home_folder();
}

void GtkApp::restart() {
    // As at an exit, the windows' geometry is kept for the next start, and
    // the transfers still running end with this process.
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> downloads_stopped = stopped->get_future();
    const bool asked = gtk_platform().run_on_main_and_wait([this, stopped] {
        save_window_state();
        cancel_running_downloads([stopped] { stopped->set_value(); });
    });
    if (asked) {
        wait_on_loop(downloads_stopped);
    }
    Status restarted = facilities::restart();
    panic(restarted.error().display());
}

void GtkApp::exit(int code) {
    gtk_platform().post_to_main([self = shared_from_this(), code] { self->request_exit(code); });
}

void GtkApp::send(const RunEvent& event) {
    if (run_handler_) {
        run_handler_(handle(), event);
    }
}

void GtkApp::request_exit(std::optional<int> code) {
    if (exiting_) {
        return;
    }
    exiting_ = true;
    exit_code_ = code.value_or(0);
    save_window_state();
    RunEvent requested{RunEvent::Kind::ExitRequested};
    requested.exit_code = code;
    send(requested);
    // Transfers still running end with the program, and leave nothing
    // half-written behind; the loop runs until WebKit has stopped them.
    cancel_running_downloads([] { gtk_main_quit(); });
}

void GtkApp::window_destroyed(const std::string& label) {
    std::shared_ptr<GtkWindowCore> keep;  // outlives the map entry until this returns
    bool none_left = false;
    {
        std::scoped_lock lock(windows_mutex_);
        auto found = windows_.find(label);
        if (found != windows_.end()) {
            keep = std::move(found->second);
            windows_.erase(found);
        }
        none_left = windows_.empty();
    }
    RunEvent destroyed{RunEvent::Kind::WindowDestroyed};
    destroyed.window_label = label;
    send(destroyed);
    if (none_left) {
        request_exit(std::nullopt);
    }
}

void GtkApp::menu_item_activated(const std::string& id) {
    if (spec_.on_menu_event) {
        spec_.on_menu_event(handle(), id);
    }
    RunEvent event{RunEvent::Kind::MenuEvent};
    event.menu_id = id;
    send(event);
}

void GtkApp::run_off_main(std::function<void()> job) {
    runtime_->post(std::move(job));
}

void GtkApp::dispatch_page_call(CommandRequest request, Responder responder) {
    CallSite site{request.command, request.window_label, request.webview_label, request.origin};
    if (!context_.admit || !context_.admit(site)) {
        responder.reject(acl_refusal_text(request.command));
        return;
    }
    run_off_main([handler = spec_.on_page_command, request = std::move(request),
                  responder = std::make_shared<Responder>(std::move(responder))] {
        bool taken = handler && handler(request, *responder);
        if (!taken && !responder->answered()) {
            responder->reject(unhandled_command_text(request.command));
        }
    });
}

void GtkApp::run(RunHandler handler) {
    run_handler_ = std::move(handler);
    GtkPlatform& platform = gtk_platform();
    platform.set_loop_running(true);
    platform.post_to_main([self = shared_from_this()] {
        if (self->spec_.setup) {
            if (Status ready = self->spec_.setup(self->handle()); !ready) {
                panic("Failed to setup app: error encountered during setup hook: " +
                      ready.error().display());
            }
        }
        self->send(RunEvent{RunEvent::Kind::Ready});
    });
    gtk_main();
    send(RunEvent{RunEvent::Kind::Exit});
    platform.set_loop_running(false);
    facilities::exit_process(exit_code_);
}

}  // namespace corvella_shell::framework::gtk
