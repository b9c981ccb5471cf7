// The program's answers to a page's alert(), confirm(), prompt() and
// window.print(), on the testing twin: which alert is shown, and what the
// page gets back for each way the alert can end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "panels/panel_delegate.hpp"
#include "panels/script_panels.hpp"

namespace corvella_shell::panels {
namespace {

using framework::ModalAlertResult;
using framework::ScriptDialog;
using framework::ScriptDialogAnswer;
using framework::twin::TestPlatform;
using framework::twin::TestWindow;
using Kind = ScriptDialog::Kind;

// Sets LANGUAGE to zh_TW before building the twin's app, then builds the main window with the
// panel delegate installed, so every alert in these tests is laid out over main.
class Panels : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test starts in traditional Chinese, so that the panels' first
        // reading of the language in this process finds it, whichever test
        // runs first.
        ASSERT_EQ(setenv("LANGUAGE", "zh_TW", 1), 0);
        ASSERT_TRUE(framework::AppBuilder().build(framework::Context{}).has_value());
        window = build_window("main");
    }

    // Builds an about:blank window with the given label, installs the panel delegate on it and
    // returns the twin's window object for it.
    std::shared_ptr<TestWindow> build_window(const std::string& label) {
        framework::WebviewWindowBuilder builder(twin.app()->handle(), label,
                                                framework::WindowContent::external("about:blank"));
        EXPECT_TRUE(builder.build().has_value());
        std::shared_ptr<TestWindow> built = twin.app()->window(label);
        EXPECT_TRUE(install_panel_delegate(framework::WebviewWindow(built)).has_value());
        return built;
    }

    // The page's call ending as `result` says; the alert it showed is the
    // last one of the twin.
    ScriptDialogAnswer call(const ScriptDialog& dialog, std::optional<ModalAlertResult> result) {
        // With no result queued, the twin decides how the alert ends; the tests that pass nullopt
        // look only at the alert that was shown.
        if (result) {
            twin.queue_alert_result(*result);
        }
        return window->script_dialog(dialog).value();
    }

    TestPlatform twin;
    std::shared_ptr<TestWindow> window;
};

TEST_F(Panels, AlertShowsThePagesTextAloneWithOneButtonOverItsWindow) {
    // An alert returns an empty ScriptDialogAnswer and shows only the page's text, with one button
    // labelled in traditional Chinese.
    EXPECT_EQ(call({Kind::Alert, "Saved.\nReload?", ""}, ModalAlertResult{0, ""}),
              ScriptDialogAnswer{});
    ASSERT_EQ(twin.alerts().size(), 1u);
    const framework::twin::AlertRequest shown = twin.alerts()[0];
    EXPECT_EQ(shown.alert.message, "Saved.\nReload?");
    EXPECT_EQ(shown.alert.buttons, std::vector<std::string>{"好"});
    EXPECT_FALSE(shown.alert.text_field.has_value());
    EXPECT_EQ(shown.over_label, "main");
}

TEST_F(Panels, TheLanguageIsReadOnceAndKeptForTheProcess) {
    call({Kind::Alert, "x", ""}, std::nullopt);
    // Changing LANGUAGE after the first panel has no effect: the prompt still gets the two
    // traditional Chinese buttons, and the alert gets its single one.
    ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
    call({Kind::Prompt, "y", ""}, std::nullopt);
    call({Kind::Alert, "z", ""}, std::nullopt);
    ASSERT_EQ(twin.alerts().size(), 3u);
    EXPECT_EQ(twin.alerts()[1].alert.buttons, (std::vector<std::string>{"確定", "取消"}));
    EXPECT_EQ(twin.alerts()[2].alert.buttons, std::vector<std::string>{"好"});
}

TEST_F(Panels, ConfirmIsTrueOnlyForTheFirstButton) {
    const struct {
        std::optional<std::size_t> button;
        bool confirmed;
    } cases[] = {{0, true}, {1, false}, {std::nullopt, false}};
    // Button 0 confirms; button 1, or an alert ended with no button at all, gives false. Every
    // confirm shows the same two buttons and no text field.
    for (const auto& c : cases) {
        EXPECT_EQ(call({Kind::Confirm, "Delete?", ""}, ModalAlertResult{c.button, ""}).confirmed,
                  c.confirmed);
        const framework::ModalAlert shown = twin.alerts().back().alert;
        EXPECT_EQ(shown.message, "Delete?");
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"確定", "取消"}));
        EXPECT_FALSE(shown.text_field.has_value());
    }
}

TEST_F(Panels, PromptAnswersTheFieldsTextForTheFirstButtonAndNullOtherwise) {
    const struct {
        std::string default_text;
        // How the alert ended, as the ModalAlertResult's two fields: g++ 12
        // at -O3 takes a ModalAlertResult nested in this table for
        // uninitialized (a false -Wmaybe-uninitialized).
        std::optional<std::size_t> button;
        std::string typed;
        std::optional<std::string> answer;
    } cases[] = {
        {"d", 0, "d", "d"},
        {"d", 0, "", ""},  // emptied, not null
        {"", 0, "typed", "typed"},
        {"d", 1, "typed", std::nullopt},
        {"d", std::nullopt, "typed", std::nullopt},
    };
    // The prompt returns the typed text only when button 0 ends it, so an emptied field gives ""
    // rather than null. The field is 280 by 24 and starts with the page's default text.
    for (const auto& c : cases) {
        EXPECT_EQ(
            call({Kind::Prompt, "Name?", c.default_text}, ModalAlertResult{c.button, c.typed}).text,
            c.answer)
            << c.default_text << " " << c.typed;
        const framework::ModalAlert shown = twin.alerts().back().alert;
        EXPECT_EQ(shown.message, "Name?");
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"確定", "取消"}));
        ASSERT_TRUE(shown.text_field.has_value());
        EXPECT_EQ(shown.text_field->width, 280);
        EXPECT_EQ(shown.text_field->height, 24);
        EXPECT_EQ(shown.text_field->text, c.default_text);
    }
    // A confirm or an alert never carries a text back.
    EXPECT_EQ(call({Kind::Confirm, "?", ""}, ModalAlertResult{0, "x"}).text, std::nullopt);
}

TEST_F(Panels, OffTheMainThreadNothingShowsAndThePageGetsTheRefusingAnswers) {
    ScriptDialogAnswer confirm, prompt;
    std::optional<framework::PrintSettings> printed;
    // This queued result would confirm if any panel were shown, so the refusals below cannot come
    // from it.
    twin.queue_alert_result({0, "typed"});
    // On a thread other than the main one, run_script_panel shows nothing, and the page gets the
    // refusing answers: confirm false, prompt null, print with no dialog settings.
    std::thread([&] {
        run_script_panel(framework::WebviewWindow(window), {Kind::Alert, "a", ""});
        confirm = run_script_panel(framework::WebviewWindow(window), {Kind::Confirm, "c", ""});
        prompt = run_script_panel(framework::WebviewWindow(window), {Kind::Prompt, "p", "d"});
        printed = window->print().dialog_settings;
    }).join();
    EXPECT_TRUE(twin.alerts().empty());
    EXPECT_FALSE(confirm.confirmed);
    EXPECT_EQ(prompt.text, std::nullopt);
    EXPECT_EQ(printed, std::nullopt);
}

TEST_F(Panels, EachPrintStartsFromTheSharedSettingsAsTheyAreWhenItIsAskedFor) {
    const framework::PrintSettings portrait{{{"orientation", "portrait"}}};
    const framework::PrintSettings landscape{{{"orientation", "landscape"}, {"n-copies", "2"}}};
    twin.set_shared_print_settings(portrait);
    // The print dialog is seeded from the shared settings at the moment of each print, so changing
    // them between prints changes what the next print starts from.
    const framework::twin::PrintOutcome first = window->print();
    EXPECT_TRUE(first.delegated);
    EXPECT_EQ(first.dialog_settings, portrait);
    twin.set_shared_print_settings(landscape);
    EXPECT_EQ(window->print().dialog_settings, landscape);
    EXPECT_EQ(framework::shared_print_settings(), landscape);
}

TEST_F(Panels, EveryWindowGetsThePanelsAndInstallingAgainReplacesThem) {
    // A window without them keeps the engine's own dialogs and print.
    framework::WebviewWindowBuilder bare(twin.app()->handle(), "bare",
                                         framework::WindowContent::external("about:blank"));
    ASSERT_TRUE(bare.build().has_value());
    // Without the delegate, script_dialog gives no answer and print is not delegated, leaving both
    // to the engine.
    EXPECT_FALSE(twin.app()->window("bare")->script_dialog({Kind::Alert, "x", ""}).has_value());
    EXPECT_FALSE(twin.app()->window("bare")->print().delegated);

    std::shared_ptr<TestWindow> popup = build_window("popup-1");
    // Installing a second time on popup-1 succeeds, and the confirm is then shown over popup-1.
    ASSERT_TRUE(install_panel_delegate(framework::WebviewWindow(popup)).has_value());
    twin.queue_alert_result({0, ""});
    EXPECT_TRUE(popup->script_dialog({Kind::Confirm, "Leave?", ""})->confirmed);
    ASSERT_EQ(twin.alerts().size(), 1u);
    EXPECT_EQ(twin.alerts()[0].over_label, "popup-1");

    ASSERT_TRUE(popup->close().has_value());
    // Once the window is closed, installing the delegate fails.
    EXPECT_FALSE(install_panel_delegate(framework::WebviewWindow(popup)).has_value());
}

}  // namespace
}  // namespace corvella_shell::panels
