#include "shell/startup/run.hpp"

#include <cstdlib>
#include <utility>

#include "base/diagnostic.hpp"
#include "base/panic.hpp"
#include "bootstrap/boot_assets.hpp"
#include "config/app_context.hpp"
#include "credentials/commands.hpp"
#include "downloads/pending.hpp"
#include "framework/api/platform.hpp"
#include "shell/faults/fault_injection.hpp"
#include "shell/menu/app_menu.hpp"
#include "shell/page_script/app_version.hpp"
#include "shell/startup/context_thread.hpp"
#include "shell/startup/startup_error.hpp"
#include "shell/startup/startup_panic_hook.hpp"
#include "shell/windows/setup_app.hpp"
#include "updater/state.hpp"

namespace corvella_shell {
namespace {

constexpr int EXIT_BUILD_FAILED = 1;
constexpr int EXIT_CONTEXT_PANICKED = 101;
// The area prefix of start-up's lines on standard error.
constexpr const char* STARTUP_AREA = "startup";

}  // namespace

framework::AppBuilder assemble_application() {
    framework::AppBuilder builder;
    builder.single_instance(on_second_instance)
        .window_state(framework::WindowStateFacility{
            .file_name = ".window-state.json",
            .flags = framework::STATE_ALL,
            .filter = main_window_filter,
        })
        .opener()
        .process()
        .updater();
    builder.manage(downloads::Pending{}).manage(updater::State{});
    builder.menu(build_menu)
        .on_menu_event(handle_menu_event)
        .on_page_command(credentials::command_handler)
        .setup([](framework::AppHandle app) {
            Status status = setup_app(app);
            if (status) {
                fault_injection::after_setup(app);
            }
            return status;
        });
    return builder;
}

namespace {

// Builds the configuration record on its own thread; a panic there ends the
// process with exit code 101 (the dialog cannot be shown before the loop).
framework::Context build_context_or_exit() {
    std::optional<framework::Context> context;
    std::unique_ptr<framework::AssetProvider> boot_assets =
        std::make_unique<bootstrap::BootAssets>(bootstrap::embedded_boot_assets());
    const bool completed = run_on_context_thread([&context, &boot_assets] {
        fault_injection::on_context_thread();
        config::AppContext record;
        config::build_app_context(record, std::move(boot_assets));
        // The program's own code reads only the version from the record.
        remember_app_version(record.package.version.to_string());
        context = config::framework_context(record);
    });
    if (!completed || !context) {
        write_diagnostic(STARTUP_AREA, "building the application context panicked");
        std::exit(EXIT_CONTEXT_PANICKED);
    }
    return *std::move(context);
}

[[noreturn]] void start_and_run_loop() {
    // The platform belongs to the thread that first asks for it: make that the
    // main thread, before any other thread could panic and ask.
    (void)framework::platform();

    framework::AppBuilder builder = assemble_application();
    fault_injection::before_context_thread();
    framework::Context context = build_context_or_exit();

    Result<framework::App> app = builder.build(std::move(context));
    if (!app) {
        // Also on standard error: without a display the dialog cannot appear.
        write_diagnostic(STARTUP_AREA, app.error().display());
        show_startup_error(app.error().display());
        std::exit(EXIT_BUILD_FAILED);
    }
    app->run([](framework::AppHandle handle, const framework::RunEvent& event) {
        handle_run_event(handle, event);
    });
}

}  // namespace

void run() {
    set_current_thread_name("main");
    install_startup_panic_hook([](const std::string& text) { show_startup_error(text); });
    // start_and_run_loop never returns, so only a panic on this thread outside
    // the loop's jobs (no context thread, say) gets past it. Its hook has run
    // and shown the dialog; the process ends as a panicking main thread does,
    // not through std::terminate.
    (void)catch_panic(start_and_run_loop);
    exit_after_main_thread_panic();
}

}  // namespace corvella_shell
