#include "lib/run.hpp"

int main() { corvella_shell::run(); }
