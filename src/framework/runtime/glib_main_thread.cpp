/*
 * Runs jobs on a GLib main context. post moves each MainJob to the heap inside an idle source
 * attached to the context. GLib frees the job through destroy_posted_job when the source goes,
 * whether it ran or not. drain runs ready iterations without blocking.
 */
#include "framework/runtime/glib_main_thread.hpp"

#include <glib.h>

namespace corvella_shell::framework {
namespace {

gboolean run_posted_job(gpointer data) {
    run_main_job(*static_cast<MainJob*>(data));
    // Each job runs once; removing the source then triggers destroy_posted_job.
    return G_SOURCE_REMOVE;
}

void destroy_posted_job(gpointer data) {
    delete static_cast<MainJob*>(data);
}

}  // namespace

GlibMainThread::GlibMainThread(GMainContext* context)
    : context_(g_main_context_ref(context != nullptr ? context : g_main_context_default())) {}

GlibMainThread::~GlibMainThread() {
    g_main_context_unref(context_);
}

void GlibMainThread::post(MainJob job) {
    // An idle source rather than g_main_context_invoke, which would run the
    // job inline when called on the main thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted_job, new MainJob(std::move(job)), destroy_posted_job);
    g_source_attach(source, context_);
    // The attached context holds its own reference, so dropping ours keeps the source alive until
    // it is dispatched.
    g_source_unref(source);
}

bool GlibMainThread::is_main_thread() const {
    return std::this_thread::get_id() == main_;
}

std::size_t GlibMainThread::drain() {
    std::size_t ran = 0;
    // FALSE means no blocking: the loop ends at the first iteration that dispatches nothing, and
    // one iteration may run several sources.
    while (g_main_context_iteration(context_, FALSE)) {
        ++ran;
    }
    return ran;
}

}  // namespace corvella_shell::framework
