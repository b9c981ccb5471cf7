/*
 * Each builder method appends one facility to the collected spec or stores one handler, then
 * returns the builder for chaining. build first reports any error recorded while registering
 * state, then hands the spec and context to a platform. That platform returns the core that App
 * wraps and runs. Facilities keep the order in which they were added.
 */
#include "framework/api/app.hpp"

#include <cstdlib>

#include "framework/api/platform.hpp"

namespace corvella_shell::framework {

AppBuilder& AppBuilder::single_instance(
    std::function<void(AppHandle, std::vector<std::string>, std::string)> on_second_instance) {
    spec_.facilities.emplace_back(SingleInstanceFacility{std::move(on_second_instance)});
    return *this;
}

AppBuilder& AppBuilder::window_state(WindowStateFacility settings) {
    spec_.facilities.emplace_back(std::move(settings));
    return *this;
}

AppBuilder& AppBuilder::opener() {
    spec_.facilities.emplace_back(OpenerFacility{});
    return *this;
}

AppBuilder& AppBuilder::process() {
    spec_.facilities.emplace_back(ProcessFacility{});
    return *this;
}

AppBuilder& AppBuilder::updater() {
    spec_.facilities.emplace_back(UpdaterFacility{});
    return *this;
}

AppBuilder& AppBuilder::menu(MenuBuilder builder) {
    spec_.menu = std::move(builder);
    return *this;
}

AppBuilder& AppBuilder::on_menu_event(MenuEventHandler handler) {
    spec_.on_menu_event = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::on_page_command(CommandHandler handler) {
    spec_.on_page_command = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupHandler handler) {
    spec_.setup = std::move(handler);
    return *this;
}

void AppBuilder::record_state(const std::type_info& type, std::shared_ptr<void> value) {
    // A duplicate type does not throw; only the first failure is kept, and build returns it before
    // any platform work starts.
    Status inserted = spec_.state.insert(type, type.name(), std::move(value));
    if (!inserted && !spec_.state_error) {
        spec_.state_error = inserted.error();
    }
}

void App::run(RunHandler handler) {
    core_->run(std::move(handler));
    // run is declared noreturn; abort keeps that promise should the core's loop ever come back.
    std::abort();  // the platform's loop ends the process itself
}

Result<App> AppBuilder::build(Context context) {
    // Uses the platform that platform() returns; the overload below accepts any other Platform.
    return build(std::move(context), platform());
}

Result<App> AppBuilder::build(Context context, Platform& target) {
    if (spec_.state_error) {
        return std::unexpected(*spec_.state_error);
    }
    Result<std::shared_ptr<AppCore>> core = target.build_app(std::move(spec_), std::move(context));
    if (!core) {
        return std::unexpected(core.error());
    }
    return App(std::move(*core));
}

}  // namespace corvella_shell::framework
