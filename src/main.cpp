#include "shell/run.hpp"

int main() {
    corvella_shell::run();
}
