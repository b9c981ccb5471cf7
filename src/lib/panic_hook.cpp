#include "lib/panic_hook.hpp"

#include "lib/startup_error.hpp"

namespace corvella_shell {
namespace {

// Set once before startup_panic_hook is installed, read by every panic.
PanicHook& previous_hook() {
    static PanicHook hook;
    return hook;
}

}  // namespace

void install_startup_panic_hook() {
    previous_hook() = take_panic_hook();
    set_panic_hook(startup_panic_hook);
}

void startup_panic_hook(const PanicInfo& info) {
    if (const PanicHook& previous = previous_hook()) {
        previous(info);
    } else {
        default_panic_hook(info);
    }
    show_startup_error(render_panic(info));
}

}  // namespace corvella_shell
