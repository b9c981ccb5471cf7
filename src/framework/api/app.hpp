#pragma once
// The application builder, the built application and its run loop.
//
//   auto app = AppBuilder()
//                  .single_instance(on_second_instance)
//                  .window_state({".window-state.json", STATE_ALL, main_window_filter})
//                  .opener().process().updater()
//                  .manage(downloads::Pending{})
//                  .menu(build_menu).on_menu_event(handle_menu_event)
//                  .on_page_command(command_handler)
//                  .setup(setup_app)
//                  .build(std::move(context));
//   if (!app) { ...app.error().display()... }
//   app->run(handle_run_event);  // never returns

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/error.hpp"
#include "framework/api/command.hpp"
#include "framework/api/context.hpp"
#include "framework/api/facilities.hpp"
#include "framework/api/handle.hpp"
#include "framework/api/menu.hpp"

namespace corvella_shell::framework {

class Platform;

struct RunEvent {
    enum class Kind {
        // The loop is running; the setup step has just run.
        Ready,
        // The last window closed or exit() was asked for. Never prevented.
        ExitRequested,
        // The loop is ending; the process ends after this event.
        Exit,
        // The application was reopened (no Linux counterpart; the testing
        // twin sends it).
        Reopen,
        // A window was destroyed (`window_label`).
        WindowDestroyed,
        // A menu item was activated (`menu_id`), also passed to the menu
        // handler.
        MenuEvent,
    };
    RunEvent() = default;
    explicit RunEvent(Kind event_kind) : kind(event_kind) {}

    Kind kind = Kind::Ready;
    bool has_visible_windows = false;  // Reopen
    std::optional<int> exit_code;      // ExitRequested
    std::string window_label;          // WindowDestroyed
    std::string menu_id;               // MenuEvent
};

using RunHandler = std::function<void(AppHandle, const RunEvent&)>;
using MenuBuilder = std::function<Result<Menu>(AppHandle)>;
using MenuEventHandler = std::function<void(AppHandle, std::string id)>;
using SetupHandler = std::function<Status(AppHandle)>;

// Everything the builder collects; the platform builds the application from it.
struct AppSpec {
    std::vector<Facility> facilities;  // initialised in this order
    ManagedState state;
    std::optional<Error> state_error;  // the first duplicate registration
    MenuBuilder menu;
    MenuEventHandler on_menu_event;
    CommandHandler on_page_command;
    SetupHandler setup;
};

// The built application as the platform implements it.
class AppCore {
  public:
    virtual ~AppCore() = default;

    virtual std::optional<WebviewWindow> get_webview_window(std::string_view label) = 0;
    virtual std::vector<WebviewWindow> webview_windows() = 0;
    virtual Result<WebviewWindow> build_window(const WindowSpec& spec) = 0;
    virtual Runtime& runtime() = 0;
    virtual Opener* opener() = 0;  // null when not registered
    // Panics when the updater facility is not registered.
    virtual Result<std::unique_ptr<UpdateChecker>> update_checker() = 0;
    virtual const Context& context() const = 0;
    virtual Result<std::filesystem::path> user_folder(UserFolder folder) = 0;
    virtual void exit(int code) = 0;
    virtual void restart() = 0;
    // Hands the calling (main) thread to the event loop.
    [[noreturn]] virtual void run(RunHandler handler) = 0;

    virtual ManagedState& managed_state() = 0;
};

class App {
  public:
    explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

    AppHandle handle() const { return AppHandle(core_); }

    // Runs the event loop on the main thread; the setup step runs once when
    // it is ready (a failing step panics with "Failed to setup app: error
    // encountered during setup hook: <text>"). Never returns: the process
    // ends when the loop ends.
    [[noreturn]] void run(RunHandler handler);

  private:
    std::shared_ptr<AppCore> core_;
};

class AppBuilder {
  public:
    AppBuilder& single_instance(
        std::function<void(AppHandle, std::vector<std::string>, std::string)> on_second_instance);
    AppBuilder& window_state(WindowStateFacility settings);
    AppBuilder& opener();
    AppBuilder& process();
    AppBuilder& updater();

    // Registers a managed value; the type must not be registered twice
    // (build() then fails).
    template <typename T>
    AppBuilder& manage(T value) {
        record_state(typeid(T), std::make_shared<T>(std::move(value)));
        return *this;
    }

    AppBuilder& menu(MenuBuilder builder);
    AppBuilder& on_menu_event(MenuEventHandler handler);
    AppBuilder& on_page_command(CommandHandler handler);
    AppBuilder& setup(SetupHandler handler);

    // Builds on the linked platform: initialises the facilities in order and
    // creates the menu. Main thread only. Errors carry a display text (no
    // display, a facility or the menu builder failed, a state type
    // registered twice); a second instance ends the process here with 0.
    Result<App> build(Context context);
    Result<App> build(Context context, Platform& platform);

  private:
    void record_state(const std::type_info& type, std::shared_ptr<void> value);

    AppSpec spec_;
};

}  // namespace corvella_shell::framework
