/*
 * Chains a new panic hook onto the previous one, so each panic is still reported as before and
 * then shown.
 */
#include "shell/startup/startup_panic_hook.hpp"

#include <utility>

#include "base/panic.hpp"

namespace corvella_shell {

void install_startup_panic_hook(StartupErrorHandler show) {
    PanicHook previous = take_panic_hook();
    set_panic_hook([previous = std::move(previous), show = std::move(show)](const PanicInfo& info) {
        previous(info);
        show(render_panic(info));
    });
}

}  // namespace corvella_shell
