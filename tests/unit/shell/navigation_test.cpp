// The navigation and new-window policies and the pop-ups they make, on the
// testing twin: every window of the application as run() assembles it.
#include "shell/windows/navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/service_settings.hpp"
#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "shell/startup/run.hpp"
#include "shell/windows/popup.hpp"
#include "shell/windows/setup_app.hpp"

namespace corvella_shell {
namespace {

using framework::NewWindowFeatures;
using framework::twin::OpenerCall;
using framework::twin::TestApp;
using framework::twin::TestPlatform;
using framework::twin::TestWindow;

// The console of the product build: https://corvella.example.com/.
std::string console(const std::string& rest = "") {
    // Concatenates with no separator added, so console("login") is the base address followed
    // directly by login.
    return std::string(console_url) + rest;
}

// Expected opener calls: one {"url", address} pair per address, in the given order; an empty list
// means nothing was handed to the system.
std::vector<OpenerCall> opened(std::initializer_list<std::string> addresses) {
    std::vector<OpenerCall> calls;
    for (const std::string& address : addresses) {
        calls.push_back({"url", address});
    }
    return calls;
}

// The opener's webview reference that a new-window request carries.
struct FakeOpener final : framework::RelatedWebview {};

class Navigation : public ::testing::Test {
  protected:
    // Each test starts from a freshly assembled application whose main window exists before the
    // body runs.
    void SetUp() override {
        // Pins the interface language so that language-dependent texts are the same on every
        // machine.
        ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
        Result<framework::App> built = assemble_application().build(framework::Context{});
        ASSERT_TRUE(built.has_value());
        app = twin.app();
        // Run events are ignored here; the test relies only on the main window existing once the
        // twin has settled.
        app->start([](framework::AppHandle, const framework::RunEvent&) {});
        twin.settle();
        main = app->window("main");
        ASSERT_NE(main, nullptr);
    }

    // The labels of the pop-ups built so far.
    std::vector<std::string> popup_labels() const {
        // Every built window except main counts as a pop-up, in build order, so back() is the
        // newest.
        std::vector<std::string> labels;
        for (const framework::WindowSpec& spec : app->built_windows()) {
            if (spec.label != "main") {
                labels.push_back(spec.label);
            }
        }
        return labels;
    }

    TestPlatform twin;
    std::shared_ptr<TestApp> app;
    std::shared_ptr<TestWindow> main;
};

TEST_F(Navigation, NavigationsStayOnlyOnTheConsoleOriginAndWebAndMailAddressesGoToTheSystem) {
    const struct {
        std::string address;
        bool allowed;
        bool handed_to_system;
    } cases[] = {
        {"corvella://localhost/index.html", true, false},
        {"http://corvella.localhost:1430/any/path", true, false},
        {"https://corvella.localhost/", true, false},
        {"blob:https://corvella.example.com/6b3f0e7a", true, false},
        {"data:text/html,<p>x</p>", true, false},
        {"about:blank", true, false},
        {"about:srcdoc", true, false},
        {"about:blank#top", true, false},
        {console("login?next=%2F#top"), true, false},
        {"https://CORVELLA.example.com:443/orders", true, false},
        // Another scheme, port or host is another origin: the system opens it.
        {"http://corvella.example.com/login", false, true},
        {"https://corvella.example.com:8443/", false, true},
        {"https://sub.corvella.example.com/", false, true},
        {"https://foreign.test/page?q=1", false, true},
        // Only the framework's own localhost host stays; a near miss is foreign.
        {"http://other.localhost/", false, true},
        {"http://localhost:1430/", false, true},
        {"https://xcorvella.localhost/", false, true},
        {"https://sub.corvella.localhost/", false, true},
        {"https://corvella.localhost.foreign.test/", false, true},
        {"mailto:support@corvella.example.com", false, true},
        {"tel:+15550100", false, true},
        // Neither loaded nor handed on.
        {"file:///etc/passwd", false, false},
        {"ftp://corvella.example.com/", false, false},
        {"slack://open", false, false},
        {"javascript:alert(1)", false, false},
        {"ws://corvella.example.com/", false, false},
    };
    // Each case is judged by its own slice of opener calls, cut at the count taken before the
    // request, since the twin's list keeps growing across cases.
    for (const auto& c : cases) {
        const std::size_t calls_before = app->opener_calls().size();
        EXPECT_EQ(main->request_navigation(c.address), c.allowed) << c.address;
        const std::vector<OpenerCall> calls = app->opener_calls();
        const std::vector<OpenerCall> made(calls.begin() + static_cast<long>(calls_before),
                                           calls.end());
        // The expected hand-off is the address as the parser writes it back, not the raw text, so
        // any normalisation the parser applies must appear in the opener call.
        const std::string written = url::parse(c.address)->href();
        EXPECT_EQ(made, c.handed_to_system ? opened({written}) : opened({})) << c.address;
    }
    // No navigation in the table, allowed or refused, builds a window.
    EXPECT_TRUE(popup_labels().empty());
}

TEST_F(Navigation, NewWindowsBecomePopUpsOnlyForTheConsoleBlobAndAboutBlank) {
    // New windows are narrower than navigation: about:blank with a fragment, about:srcdoc, data:
    // and the app's own scheme may be navigated to but make no pop-up, while the framework's
    // localhost host goes to the system.
    const struct {
        std::optional<std::string> address;
        bool popup;
        bool handed_to_system;
    } cases[] = {
        {std::nullopt, true, false},  // no address: about:blank
        {"about:blank", true, false},
        {"blob:https://corvella.example.com/6b3f0e7a", true, false},
        {console("login"), true, false},
        {"https://corvella.example.com:443/", true, false},
        {"about:blank#x", false, false},
        {"about:srcdoc", false, false},
        {"data:text/html,<p>x</p>", false, false},
        {"corvella://localhost/index.html", false, false},
        {"file:///tmp/x.html", false, false},
        {"slack://open", false, false},
        {"https://corvella.localhost/", false, true},
        {"http://other.localhost/", false, true},
        {"http://corvella.example.com/", false, true},
        {"https://foreign.test/page", false, true},
        {"mailto:support@corvella.example.com", false, true},
        {"tel:+15550100", false, true},
    };
    for (const auto& c : cases) {
        const std::string shown = c.address.value_or("(none)");
        const std::size_t popups_before = popup_labels().size();
        const std::size_t calls_before = app->opener_calls().size();
        // A null window in the response means the request was denied; the checks below then
        // require the pop-up count and the opener calls to grow by exactly one or zero as the case
        // says.
        const framework::NewWindowResponse response = main->request_new_window(c.address);
        EXPECT_EQ(response.window != nullptr, c.popup) << shown;
        EXPECT_EQ(popup_labels().size(), popups_before + (c.popup ? 1 : 0)) << shown;
        if (response.window) {
            // The returned window is the one just built, that is, the last pop-up label.
            EXPECT_EQ(response.window->label(), popup_labels().back()) << shown;
        }
        EXPECT_EQ(app->opener_calls().size(), calls_before + (c.handed_to_system ? 1 : 0)) << shown;
    }
}

TEST_F(Navigation, AnAddressTheParserCannotReadIsRefusedWithALineAndNeverHandedOn) {
    testing::internal::CaptureStderr();
    // The space and trailing newline make the parse fail; the refusal line shows the newline
    // percent-encoded as %0A.
    EXPECT_FALSE(main->request_navigation("https://exa mple.com/\n"));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written,
              "[navigation] refused https://exa mple.com/%0A: not an address the program can "
              "read\n");
    // Refused without being handed to the system, so no opener call is recorded.
    EXPECT_TRUE(app->opener_calls().empty());
    // A new window for it is denied without asking the policy.
    EXPECT_EQ(main->request_new_window("https://exa mple.com/").window, nullptr);
    EXPECT_TRUE(popup_labels().empty());
}

TEST_F(Navigation, AFailingOpenerIsReportedOnOneLineAndTheNavigationStaysRefused) {
    // From here every opener call on the twin fails with this message.
    app->fail_opens_with("xdg-open is missing");
    testing::internal::CaptureStderr();
    // The opener's error goes to stderr once per request, with the address in encoded form (the
    // space becomes %20), and the request still reports refusal: false for the navigation and a
    // null window for the new window.
    EXPECT_FALSE(main->request_navigation("https://foreign.test/a b"));
    EXPECT_EQ(main->request_new_window("mailto:x@y.test").window, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[navigation] open https://foreign.test/a%20b failed: xdg-open is missing\n"
              "[navigation] open mailto:x@y.test failed: xdg-open is missing\n");
}

TEST_F(Navigation, PopUpsAreNumberedInOrderAndAFailedBuildUsesItsNumberUp) {
    // POPUP_COUNTER is shared by the whole process and earlier tests may have advanced it, so
    // labels are computed relative to its value now.
    const std::uint64_t before = POPUP_COUNTER.load();
    const auto label = [before](std::uint64_t n) { return "popup-" + std::to_string(before + n); };
    ASSERT_NE(main->request_new_window(console("a")).window, nullptr);

    app->fail_window_builds_with("no display");
    testing::internal::CaptureStderr();
    // The failed build still takes the next number: requests a, b and c get 1, 2 and 3 past the
    // start, and only 1 and 3 exist as windows.
    EXPECT_EQ(main->request_new_window(console("b")).window, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[popup] no display\n");
    // nullopt lets builds succeed again.
    app->fail_window_builds_with(std::nullopt);

    ASSERT_NE(main->request_new_window(console("c")).window, nullptr);
    EXPECT_EQ(popup_labels(), (std::vector<std::string>{label(1), label(3)}));
    // A pop-up's own requests make pop-ups from the same counter.
    ASSERT_NE(app->window(label(3))->request_new_window("about:blank").window, nullptr);
    EXPECT_EQ(popup_labels().back(), label(4));
}

TEST_F(Navigation, APopUpTakesTheRequestedGeometryOrItsDefaultsAndIsNeverCentred) {
    const struct {
        std::optional<framework::LogicalSize> size;
        std::optional<framework::LogicalPosition> position;
        framework::LogicalSize inner_size;
    } cases[] = {
        {std::nullopt, std::nullopt, {1200, 820}},
        {std::nullopt, framework::LogicalPosition{40, 60}, {1200, 820}},
        {framework::LogicalSize{500, 300}, std::nullopt, {500, 300}},
        {framework::LogicalSize{640, 480}, framework::LogicalPosition{0, 0}, {640, 480}},
    };
    // Without a requested size the pop-up gets 1200 by 820; a requested size replaces it whole,
    // and the requested position, or none, is passed through unchanged.
    for (const auto& c : cases) {
        NewWindowFeatures features;
        features.size = c.size;
        features.position = c.position;
        // Each case gets a fresh opener; the weak_ptr lets the check compare against it after
        // features have been moved into the request, without the test itself holding a strong
        // reference.
        features.opener = std::make_shared<FakeOpener>();
        const std::weak_ptr<framework::RelatedWebview> opener = features.opener;
        framework::NewWindowResponse response =
            main->request_new_window(console("report"), std::move(features));
        ASSERT_NE(response.window, nullptr);
        const framework::WindowSpec spec = app->built_windows().back();
        EXPECT_EQ(spec.inner_size, c.inner_size);
        EXPECT_EQ(spec.position, c.position);
        EXPECT_FALSE(spec.center);
        EXPECT_TRUE(spec.visible);
        EXPECT_FALSE(spec.min_inner_size.has_value());
        EXPECT_EQ(spec.title, "Corvella");
        // Pop-ups load the console address as external content, not as an app asset.
        EXPECT_FALSE(spec.content.is_app_asset());
        EXPECT_EQ(spec.content.target(), console("report"));
        // The page receives this window: it is built on the opener's webview.
        EXPECT_EQ(spec.related_webview, opener.lock());
    }
}

TEST_F(Navigation, APopUpIsConfiguredLikeTheMainWindowAndJudgesAgainstTheConsole) {
    framework::NewWindowResponse response =
        main->request_new_window("blob:https://corvella.example.com/6b3f0e7a");
    ASSERT_NE(response.window, nullptr);
    // The twin's window under the returned label gives access to its spec and its recorded
    // operations.
    const std::shared_ptr<TestWindow> popup = app->window(response.window->label());
    const framework::WindowSpec& spec = popup->spec();
    // The same start script, with the same launch id and console address.
    EXPECT_EQ(spec.initialization_scripts, app->built_windows()[0].initialization_scripts);
    EXPECT_TRUE(spec.zoom_hotkeys_enabled);
    // Panels and printing are installed once it is built.
    EXPECT_EQ(popup->operations(), std::vector<std::string>{"ui-delegate"});
    // A dialog answer shows that the installed delegate handles the page's script dialogs.
    EXPECT_TRUE(popup->script_dialog({framework::ScriptDialog::Kind::Alert, "x", ""}).has_value());

    // A blob: pop-up still judges addresses against the console's origin.
    EXPECT_TRUE(popup->request_navigation(console("orders")));
    EXPECT_FALSE(popup->request_navigation("https://foreign.test/"));
    // The refused foreign address is the only opener call so far; the allowed console navigation
    // added none.
    EXPECT_EQ(app->opener_calls(), opened({"https://foreign.test/"}));
    // Its title follows its own page.
    popup->change_document_title("Invoice 12");
    EXPECT_EQ(popup->title(), "Invoice 12");
    // The main window's title is untouched: each window's title follows its own document.
    EXPECT_EQ(main->title(), "Corvella");
}

}  // namespace
}  // namespace corvella_shell
