/*
 * Sends a page call's answer back through WebKit's script message reply from whichever thread
 * calls deliver. Target owns a reference to the reply and to its JSCContext. The sink keeps it in
 * a unique_ptr until deliver or the destructor moves it into a task posted to the main thread, so
 * both the reply and the release of the references happen there. Because deliver empties target_,
 * a second deliver does nothing and the destructor posts nothing.
 */
#include "framework/gtk/script_reply.hpp"

#include <string>

#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/gtk/gtk_platform.hpp"

namespace corvella_shell::framework::gtk {

struct ScriptReplySink::Target {
    Target(WebKitScriptMessageReply* message_reply, JSCContext* js_context)
        : reply(webkit_script_message_reply_ref(message_reply)), context(retain(js_context)) {}
    ~Target() { webkit_script_message_reply_unref(reply); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    WebKitScriptMessageReply* reply;
    GObjectPtr<JSCContext> context;
};

ScriptReplySink::ScriptReplySink(WebKitScriptMessageReply* reply, JSCContext* context)
    : target_(std::make_unique<Target>(reply, context)) {}

ScriptReplySink::~ScriptReplySink() {
    if (target_) {
        // The empty task exists only to carry the Target to the main thread; its references are
        // released there when the task is done with it, and the page gets no value.
        gtk_platform().post_to_main([target = std::shared_ptr<Target>(std::move(target_))] {});
    }
}

void ScriptReplySink::deliver(bool resolved, nlohmann::json value) {
    if (!target_) {
        return;
    }
    // The reply text is built on the calling thread; only the WebKit calls wait for the main
    // thread.
    std::string text = bridge_reply(resolved, value);
    gtk_platform().post_to_main(
        [target = std::shared_ptr<Target>(std::move(target_)), text = std::move(text)] {
            JSCValue* answer = jsc_value_new_string(target->context.get(), text.c_str());
            webkit_script_message_reply_return_value(target->reply, answer);
            g_object_unref(answer);
        });
}

}  // namespace corvella_shell::framework::gtk
