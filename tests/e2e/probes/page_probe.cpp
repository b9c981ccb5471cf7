// A probe that an end-to-end test preloads into the program under test
// (LD_PRELOAD): every user-content manager the program makes also gets the
// script in CORVELLA_E2E_PAGE_PROBE, in the main frame at document start. So a
// test can read what a page of the real window holds, such as the program's
// own boot page, which talks to no test fixture, and report it to the fixture
// host. The probe adds that one script and changes nothing else.

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace {

using MakeManager = WebKitUserContentManager* (*)();

// WebKit's helper processes inherit the environment; only the program itself
// is probed.
[[gnu::constructor]] void keep_the_probe_to_this_process() {
    unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" WebKitUserContentManager* webkit_user_content_manager_new() {
    static const auto make =
        reinterpret_cast<MakeManager>(dlsym(RTLD_NEXT, "webkit_user_content_manager_new"));
    WebKitUserContentManager* manager = make();
    const char* source = std::getenv("CORVELLA_E2E_PAGE_PROBE");
    if (manager != nullptr && source != nullptr) {
        WebKitUserScript* script =
            webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    return manager;
}
