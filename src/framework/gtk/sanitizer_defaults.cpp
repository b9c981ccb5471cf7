// How a sanitized build (-DCORVELLA_SANITIZE=ON) of a program on this
// platform records allocations, and which leaks LeakSanitizer leaves out of
// its report when the program ends.
//
// The system libraries under GTK are built without frame pointers, so the
// sanitizer's quick stack walk stops at the first of them: a leak would show
// only "malloc, g_malloc". Each allocation is therefore unwound in full, but
// to its 10 nearest frames only. A suppression below then matches only when
// the named library itself allocated: our own code, even when a library calls
// it (a dialog button pressed through the accessibility bus, say), sits more
// than 10 frames above that library, so no leak of ours hides behind a line.
//
// The libraries, none of which our code calls for memory that it would own:
// - fontconfig keeps the font patterns that GTK's text layout asks it for
//   and drops the last pointer to some of them;
// - libdbus keeps messages from the accessibility bridge's start (our code
//   reaches D-Bus through GIO, not libdbus);
// - the accessibility bridge (atk-bridge) copies the address of each web
//   process's accessible tree that it embeds and loses some of the copies;
// - WebKit keeps much of its data in its own allocator's memory, which
//   LeakSanitizer does not scan, so the malloc blocks that data points to
//   (allocated through JavaScriptCore's fastMalloc) look lost.

// GCC announces AddressSanitizer with a macro, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVELLA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVELLA_ADDRESS_SANITIZER 1
#endif

#if defined(CORVELLA_ADDRESS_SANITIZER)
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:malloc_context_size=10";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif
