#pragma once
// The main thread of the real program: the thread that runs the GLib main
// context (the GTK event loop). Jobs arrive as idle sources on that context.

#include <thread>

#include "framework/runtime/main_thread.hpp"

typedef struct _GMainContext GMainContext;

namespace corvella_shell::framework {

class GlibMainThread final : public MainThreadDispatcher {
  public:
    // Must be created on the main thread. `context` null means the default
    // main context, the one GTK runs.
    explicit GlibMainThread(GMainContext* context = nullptr);
    ~GlibMainThread() override;
    GlibMainThread(const GlibMainThread&) = delete;
    GlibMainThread& operator=(const GlibMainThread&) = delete;

    void post(MainJob job) override;
    bool is_main_thread() const override;
    std::size_t drain() override;

  private:
    GMainContext* context_;
    const std::thread::id main_ = std::this_thread::get_id();
};

}  // namespace corvella_shell::framework
