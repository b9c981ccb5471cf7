#include "framework/gtk/popup_creation.hpp"

#include <memory>
#include <optional>
#include <string>

#include "framework/gtk/gtk_webview.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// The view of a window that the new-window handler built; null when the
// window is closed already.
WebKitWebView* view_of(const WebviewWindow& window) {
    WebKitWebView* view = nullptr;
    (void)window.with_webview(
        [&view](void* platform_webview) { view = WEBKIT_WEB_VIEW(platform_webview); });
    return view;
}

}  // namespace

WebKitWebView* opener_view(const RelatedWebview* opener) {
    const auto* related = dynamic_cast<const GtkRelatedWebview*>(opener);
    return related != nullptr ? related->view() : nullptr;
}

GtkWidget* create_popup(WebKitWebView* opener, WebKitNavigationAction* action,
                        const NewWindowHandler& handler) {
    std::string address = navigation_address(action);
    if (address.empty()) {
        address = "about:blank";
    }
    std::optional<url::Url> target = url::parse(address);
    if (!target || !handler) {
        return nullptr;
    }
    NewWindowFeatures features;
    features.opener = std::make_shared<GtkRelatedWebview>(opener);
    NewWindowResponse response = handler(*target, std::move(features));
    WebKitWebView* popup = response.window ? view_of(*response.window) : nullptr;
    // WebKit takes the returned reference.
    return popup != nullptr ? GTK_WIDGET(g_object_ref(popup)) : nullptr;
}

void apply_popup_geometry(WebKitWebView* view, GtkWindow* window, int menu_height) {
    WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    // WebKit measures the new window before its page has a size: when the
    // page asked for none, it reports the window's own default size (menu
    // bar included); otherwise the size the page asked for its content.
    int default_width = 0;
    int default_height = 0;
    gtk_window_get_default_size(window, &default_width, &default_height);
    const bool size_asked = geometry.width > 0 && geometry.height > 0 &&
                            (geometry.width != default_width || geometry.height != default_height);
    if (size_asked) {
        gtk_window_resize(window, geometry.width, geometry.height + menu_height);
    }
    // Likewise (0, 0) when the page asked for no position: the window
    // manager places the window then.
    if (geometry.x != 0 || geometry.y != 0) {
        gtk_window_move(window, geometry.x, geometry.y);
    }
}

}  // namespace corvella_shell::framework::gtk
