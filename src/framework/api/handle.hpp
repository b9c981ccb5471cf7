#pragma once
// The application handle and managed state.
//
// An AppHandle is a shared reference to the running application: cheap to
// copy and usable from any thread. Window operations made through it are
// carried out on the main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/error.hpp"
#include "base/panic.hpp"

namespace corvella_shell::framework {

class AppCore;
class Opener;
class Runtime;
class UpdateChecker;
class WebviewWindow;

// One value per type, registered while the application is assembled and
// read-only (as a map) afterwards; the values themselves guard their own
// data.
class ManagedState {
  public:
    // Fails when a value of that type is already registered.
    Status insert(std::type_index type, std::string_view type_name, std::shared_ptr<void> value);
    std::shared_ptr<void> find(std::type_index type) const;

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// The user's folders that the desktop names.
enum class UserFolder { Home, Downloads };

class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<AppCore> core);

    std::optional<WebviewWindow> get_webview_window(std::string_view label) const;
    std::vector<WebviewWindow> webview_windows() const;

    // The managed value of type T; panics when T was never registered.
    template <typename T>
    T& state() const {
        T* value = try_state<T>();
        if (value == nullptr) {
            panic("state() called before manage() for " + std::string(typeid(T).name()));
        }
        return *value;
    }

    template <typename T>
    T* try_state() const {
        return static_cast<T*>(find_state(typeid(T)).get());
    }

    // The asynchronous runtime (thread pool, timers, main-thread hops).
    Runtime& runtime() const;
    // The opener facility; panics when it was not registered.
    Opener& opener() const;
    // A checker of the self-update facility, configured from its settings;
    // panics when the facility was not registered.
    Result<std::unique_ptr<UpdateChecker>> update_checker() const;
    // The running application's package version, such as "1.0.9".
    const std::string& package_version() const;

    // The user's home folder, or the Downloads folder the desktop names
    // (~/Downloads when it names none), made (mode 0700) when it is missing;
    // an error when there is no home to go by or the Downloads folder cannot
    // be made (something else has its name).
    Result<std::filesystem::path> user_folder(UserFolder folder) const;

    // Ends the event loop (the Exit run event is sent) and the process with
    // `code`. Callable from any thread.
    void exit(int code) const;
    // Ends the process and starts the installed executable again.
    void restart() const;

    AppCore& core() const { return *core_; }

  private:
    std::shared_ptr<void> find_state(std::type_index type) const;

    std::shared_ptr<AppCore> core_;
};

}  // namespace corvella_shell::framework
