# Warnings are errors for the project's own code. Third-party headers are
# included as system headers so that their warnings do not stop the build.
add_library(corvella_warnings INTERFACE)
target_compile_options(corvella_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough -Werror)
