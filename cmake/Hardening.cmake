# The hardening that Debian builds its own packages with (dpkg-buildflags
# with DEB_BUILD_MAINT_OPTIONS=hardening=+all): C library calls checked
# against the sizes the compiler knows (_FORTIFY_SOURCE=2), stack canaries in
# every function with a local array or address taken (-fstack-protector-strong),
# relocations made read-only once resolved, all of them at start (full RELRO:
# -z relro -z now), and a position-independent executable. Every program of
# the tree gets them, so that the tests run the code that the packages ship.
#
# The sanitizer and fuzz trees go without: AddressSanitizer checks every
# access itself and replaces the fortified calls' checks with its own.
if(CORVELLA_SANITIZE OR CORVELLA_FUZZERS)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Fortification needs the optimiser's knowledge of object sizes: a build
# without it (Debug) would only get glibc's warning that it does nothing.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
