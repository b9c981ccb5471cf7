# The program's identity, written once. The configuration record compiled
# into the program (config/) and the installation packages (packaging/) both
# take it from here, so that the desktop entry, the icons' names and the
# window's class cannot drift from the identifier the program runs under.
# The version is the project's (top-level CMakeLists.txt).
set(CORVELLA_IDENTIFIER "org.example.corvella-shell")
set(CORVELLA_PRODUCT_NAME "Corvella")
set(CORVELLA_EXECUTABLE_NAME "corvella")
set(CORVELLA_PACKAGE_NAME "corvella-shell")
set(CORVELLA_PACKAGE_DESCRIPTION "Corvella桌面端（macOS / Windows）")
# The one-line summary of the Linux packages. The description above is the
# configuration record's, written for the other platforms' builds; a package
# manager on Linux shows this one instead.
set(CORVELLA_PACKAGE_SUMMARY "${CORVELLA_PRODUCT_NAME} desktop client for Linux")
set(CORVELLA_RPM_RELEASE "1")
