/*
 * Implements the per-type state registry and the AppHandle accessors. Each accessor forwards to
 * the shared AppCore, and a handle holds only that shared pointer, so every copy reaches the same
 * core. Typed lookups from the header templates end in find_state, which asks the core's
 * ManagedState.
 */
#include "framework/api/handle.hpp"

#include "framework/api/app.hpp"
#include "framework/api/updater.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::framework {

Status ManagedState::insert(std::type_index type, std::string_view type_name,
                            std::shared_ptr<void> value) {
    // try_emplace leaves the map untouched when the type is already present, so the first value
    // stays registered and the second is refused with an error naming the type.
    if (!values_.try_emplace(type, std::move(value)).second) {
        return fail("state for type '" + std::string(type_name) + "' is already being managed");
    }
    return {};
}

std::shared_ptr<void> ManagedState::find(std::type_index type) const {
    auto found = values_.find(type);
    // A type that was never registered gives null; try_state turns that into a null T*, and
    // state() turns it into a panic.
    return found == values_.end() ? nullptr : found->second;
}

AppHandle::AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

std::optional<WebviewWindow> AppHandle::get_webview_window(std::string_view label) const {
    return core_->get_webview_window(label);
}

std::vector<WebviewWindow> AppHandle::webview_windows() const {
    return core_->webview_windows();
}

Runtime& AppHandle::runtime() const {
    return core_->runtime();
}

Opener& AppHandle::opener() const {
    Opener* opener = core_->opener();
    // The core reports an unregistered facility as null; panicking here keeps a null reference
    // from reaching callers.
    if (opener == nullptr) {
        panic("the opener facility is not registered");
    }
    return *opener;
}

Result<std::unique_ptr<UpdateChecker>> AppHandle::update_checker() const {
    return core_->update_checker();
}

const std::string& AppHandle::package_version() const {
    return core_->context().package_version;
}

Result<std::filesystem::path> AppHandle::user_folder(UserFolder folder) const {
    return core_->user_folder(folder);
}

void AppHandle::exit(int code) const {
    core_->exit(code);
}

void AppHandle::restart() const {
    core_->restart();
}

std::shared_ptr<void> AppHandle::find_state(std::type_index type) const {
    return core_->managed_state().find(type);
}

}  // namespace corvella_shell::framework
