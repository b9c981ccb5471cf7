#pragma once
// Pop-ups: a page's request for a new window (window.open, a link with a
// target) answered by its window's new-window handler, and the size and
// position the page asked for, applied when WebKit says the pop-up may be
// shown (WebKit knows them only then).

#include <webkit2/webkit2.h>

#include "framework/api/window.hpp"
#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::gtk {

// The page's own reference for window.open: the view that asked.
class GtkRelatedWebview final : public RelatedWebview {
  public:
    explicit GtkRelatedWebview(WebKitWebView* view) : view_(retain(view)) {}
    WebKitWebView* view() const { return view_.get(); }

  private:
    GObjectPtr<WebKitWebView> view_;
};

// The view that asked for a pop-up, for the pop-up's own view to share its
// web process; null for a window that is not a pop-up.
WebKitWebView* opener_view(const RelatedWebview* opener);

// Answers WebKit's "create" signal of `opener` with the view of the window
// that `handler` built, with a reference for WebKit. Null denies: no handler,
// an address the URL parser cannot read (a request without one asks for
// "about:blank"), the handler's denial, or a window already closed.
GtkWidget* create_popup(WebKitWebView* opener, WebKitNavigationAction* action,
                        const NewWindowHandler& handler);

// Applies the size and position the page asked for its pop-up `view` to the
// pop-up's `window`, whose menu bar, `menu_height` logical pixels high, sits
// above the page.
void apply_popup_geometry(WebKitWebView* view, GtkWindow* window, int menu_height);

}  // namespace corvella_shell::framework::gtk
