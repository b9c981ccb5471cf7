#pragma once
// What the update checks share for the life of the application.

namespace corvella_shell::updater {

// Registered once, empty, at start-up; the update checks fill it.
struct State {};

}  // namespace corvella_shell::updater
