// The program's fault points: none.
#include "shell/faults/fault_injection.hpp"

namespace corvella_shell::fault_injection {

void before_context_thread() {}

void on_context_thread() {}

void after_setup(const framework::AppHandle& /*app*/) {}

}  // namespace corvella_shell::fault_injection
