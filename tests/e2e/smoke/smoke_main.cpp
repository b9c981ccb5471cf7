// A smoke program on the framework layer, for the end-to-end harness: it
// opens one window on an asset page, lets the page check what the layer
// promises (security policy, main-frame scripts, the command bridge), shows
// a free-standing dialog and exits. On the way it opens a pop-up from the
// page (built from the requesting webview) whose calls carry its own label.
//
// Every result is one stdout line "SMOKE <name>=<value>"; the page's checks
// print "true" when they pass, the pop-up's call prints
// "popup_call_window=popup-1", the dialog's answer is
// "SMOKE dialog=<outcome>" (ok, cancel or custom:<label>); the last line is
// "SMOKE done". The program also registers single instance (a second launch
// prints "second_launch_arguments=<count>" here and exits 0) and window
// state (".window-state.json" for "main" in $XDG_CONFIG_HOME). Exit
// code 0 when the run completed, 2 when the application could not be
// built, 3 when the page did not finish within 30 seconds.
//
// Options: --skip-dialog (exit without the dialog, for runs without an
// AT-SPI reader); --open <address> (once the window is built, open the
// address through the application's opener facility and print
// "opened=<address>", or "open_error=<text>").

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "framework/api/app.hpp"
#include "framework/api/dialog.hpp"
#include "framework/api/facilities.hpp"
#include "framework/api/window.hpp"
#include "smoke_pages.hpp"
#include "url/url.hpp"

namespace corvella_shell::smoke {
namespace {

using namespace framework;

constexpr int DONE_TIMEOUT_SECONDS = 30;

class SmokeAssets final : public AssetProvider {
  public:
    SmokeAssets() {
        files_["/index.html"] = INDEX_HTML;
        files_["/smoke.js"] = SMOKE_JS;
        files_["/frame.html"] = FRAME_HTML;
        files_["/frame.js"] = FRAME_JS;
        files_["/popup.html"] = POPUP_HTML;
        files_["/popup.js"] = POPUP_JS;
    }

    void setup() override {}

    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        auto found = files_.find(std::string(key));
        if (found == files_.end()) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }

    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override {
        for (const auto& [key, text] : files_) {
            visit(key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        }
    }

    std::vector<CspHash> page_hashes(std::string_view) const override { return {}; }

  private:
    std::map<std::string, std::string_view> files_;
};

std::mutex output_mutex;

void print_line(const std::string& line) {
    std::scoped_lock lock(output_mutex);
    std::fputs(("SMOKE " + line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string outcome_text(const DialogOutcome& outcome) {
    switch (outcome.kind) {
        case DialogOutcome::Kind::Ok:
            return "ok";
        case DialogOutcome::Kind::Cancel:
            return "cancel";
        case DialogOutcome::Kind::Yes:
            return "yes";
        case DialogOutcome::Kind::No:
            return "no";
        case DialogOutcome::Kind::Custom:
            return "custom:" + outcome.label;
    }
    return "unknown";
}

// The page's run ends when the page said "done" and the pop-up reported, in
// whatever order.
class Progress {
  public:
    enum Step : unsigned { PAGE_DONE = 1, POPUP_REPORTED = 2, ALL = 3 };

    // True exactly once: when the last step arrives.
    bool complete(Step step) {
        unsigned before = steps_.fetch_or(step);
        return (before | step) == ALL && before != ALL;
    }

  private:
    std::atomic<unsigned> steps_{0};
};

Progress progress;

void finish(AppHandle app, bool skip_dialog) {
    if (skip_dialog) {
        print_line("done");
        app.exit(0);
        return;
    }
    MessageDialog dialog{DialogLevel::Info,
                         "Smoke test",
                         "The framework smoke run is complete.",
                         {"Continue", "Stop"}};
    show_message_dialog(dialog, std::nullopt, [app](DialogOutcome outcome) {
        print_line("dialog=" + outcome_text(outcome));
        print_line("done");
        app.exit(0);
    });
}

NewWindowResponse open_popup(AppHandle app, const url::Url& address, NewWindowFeatures features) {
    static std::atomic<int> counter{0};
    print_line("new_window_url=" + address.href());
    Result<WebviewWindow> popup =
        WebviewWindowBuilder(app, "popup-" + std::to_string(++counter),
                             WindowContent::external(address.href()))
            .title("Corvella smoke pop-up")
            .inner_size(420, 320)
            .related_webview(features.opener)
            .initialization_script_for_main_frame("window.__smokeInjected = \"popup\";")
            .build();
    if (!popup) {
        print_line("popup_build_error=" + popup.error().display());
        return NewWindowResponse::deny();
    }
    return NewWindowResponse::create(*popup);
}

bool handle_command(const CommandRequest& request, Responder& responder, bool skip_dialog) {
    if (request.command == "report") {
        for (const auto& [key, value] : request.args.items()) {
            print_line(key + "=" + (value.is_string() ? value.get<std::string>() : value.dump()));
        }
        responder.resolve("recorded");
        return true;
    }
    if (request.command == "popup_report") {
        print_line("popup_call_window=" + request.window_label);
        for (const auto& [key, value] : request.args.items()) {
            print_line(key + "=" + value.dump());
        }
        responder.resolve(nullptr);
        (void)request.webview->close();
        if (progress.complete(Progress::POPUP_REPORTED)) {
            finish(request.webview->app_handle(), skip_dialog);
        }
        return true;
    }
    if (request.command == "done") {
        responder.resolve(nullptr);
        if (progress.complete(Progress::PAGE_DONE)) {
            finish(request.webview->app_handle(), skip_dialog);
        }
        return true;
    }
    return false;
}

struct Options {
    bool skip_dialog = false;
    std::optional<std::string> open_address;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--skip-dialog") == 0) {
            options.skip_dialog = true;
        } else if (std::strcmp(argv[index], "--open") == 0 && index + 1 < argc) {
            options.open_address = argv[++index];
        }
    }
    return options;
}

// Reaches the opener through the application handle, as the program's own
// code does.
void open_through_opener(const AppHandle& app, const std::string& address) {
    if (Status opened = app.opener().open_url(address); !opened) {
        print_line("open_error=" + opened.error().display());
        return;
    }
    print_line("opened=" + address);
}

int run(const Options& options) {
    const bool skip_dialog = options.skip_dialog;
    Context context;
    context.identifier = "org.example.corvella-smoke";
    context.content_security_policy = std::string(POLICY);
    context.assets = std::make_shared<SmokeAssets>();
    context.admit = [](const CallSite& site) {
        if (site.command == "popup_report") {
            return site.origin.local && site.window_label.starts_with("popup-");
        }
        return site.command != "forbidden" && site.origin.local && site.window_label == "main";
    };

    Result<App> app =
        AppBuilder()
            .single_instance([](AppHandle, std::vector<std::string> argv, std::string) {
                print_line("second_launch_arguments=" + std::to_string(argv.size()));
            })
            .window_state({".window-state.json", STATE_ALL,
                           [](std::string_view label) { return label == "main"; }})
            .opener()
            .process()
            .on_page_command([skip_dialog](const CommandRequest& request, Responder& responder) {
                return handle_command(request, responder, skip_dialog);
            })
            .setup([skip_dialog, open_address = options.open_address](AppHandle handle) -> Status {
                Result<WebviewWindow> window =
                    WebviewWindowBuilder(handle, "main", WindowContent::app_asset("index.html"))
                        .title("Corvella smoke")
                        .inner_size(800, 600)
                        .center()
                        .initialization_script_for_main_frame("window.__smokeInjected = true;")
                        .on_new_window(
                            [handle](const url::Url& address, NewWindowFeatures features) {
                                return open_popup(handle, address, std::move(features));
                            })
                        .build();
                if (!window) {
                    return std::unexpected(window.error());
                }
                if (open_address) {
                    open_through_opener(handle, *open_address);
                }
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::seconds(DONE_TIMEOUT_SECONDS));
                    print_line("timeout");
                    std::_Exit(3);
                }).detach();
                return {};
            })
            .build(std::move(context));
    if (!app) {
        print_line("build_error=" + app.error().display());
        return 2;
    }
    app->run([](AppHandle, const RunEvent&) {});
}

}  // namespace
}  // namespace corvella_shell::smoke

int main(int argc, char** argv) {
    return corvella_shell::smoke::run(corvella_shell::smoke::parse_options(argc, argv));
}
