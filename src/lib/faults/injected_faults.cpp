// Fault points of the end-to-end fault build only: CORVELLA_TEST_FAULT names
// where to panic ("context-thread" or "runtime-task"). Never linked into the
// program that users run.
#include <cstdlib>
#include <string_view>

#include "framework/runtime/runtime.hpp"
#include "framework/core/panic.hpp"
#include "lib/fault_injection.hpp"

namespace corvella_shell::fault_injection {
namespace {

bool fault_requested(std::string_view site) {
    const char* wanted = std::getenv("CORVELLA_TEST_FAULT");
    return wanted != nullptr && site == wanted;
}

}  // namespace

void on_context_thread() {
    if (fault_requested("context-thread")) {
        panic("injected fault on the context thread");
    }
}

void after_setup(const framework::AppHandle& app) {
    if (fault_requested("runtime-task")) {
        app.runtime().post([] { panic("injected fault in a runtime task"); });
    }
}

}  // namespace corvella_shell::fault_injection
