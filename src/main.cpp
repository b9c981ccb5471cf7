/*
 * Entry point; all work is delegated to corvella_shell::run.
 */
#include "shell/startup/run.hpp"

int main() {
    corvella_shell::run();
}
