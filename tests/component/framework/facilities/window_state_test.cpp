/*
 * Component tests for WindowStateStore, which remembers window geometries by label, saves them to
 * a JSON file and loads them back. A fixture builds each store on one file nested two folders deep
 * in a temporary folder, keeping only the label "main" by default. It also holds a saved text that
 * matches its geometry. The tests cover round trips, private folder creation, damaged, oversized
 * or non-regular files loading as defaults, damage confined to one entry, a position kept across a
 * save that has none, atomic writes that leave no temporary file, and where the default file lies
 * under the XDG config folder.
 */
#include "framework/facilities/window_state.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "framework/api/facilities.hpp"
#include "framework/facilities/file_io.hpp"
#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

// Default label filter: only the exact label "main" passes, so "Main" and "popup-1" are dropped.
bool is_main(std::string_view label) {
    return label == "main";
}

class WindowStateTest : public ::testing::Test {
  protected:
    // Each store is made on the fixture's file with STATE_ALL. A null filter keeps every label,
    // which the round-trip and damaged-entry tests rely on.
    WindowStateStore store(LabelFilter filter = is_main) const {
        return WindowStateStore(file, STATE_ALL, std::move(filter));
    }
    // Overwrites the state file directly. Its folders must already exist, which is why tests call
    // create_directories before writing.
    void write(const std::string& content) const { std::ofstream(file) << content; }

    TempFolder folder;
    // The nested and app folders do not exist until a save or a test creates them, so save must
    // make missing parents.
    std::filesystem::path file = folder.path() / "nested" / "app" / ".window-state.json";
    // The negative x checks that positions left of the origin survive. The four flags match
    // valid's maximized, visible, decorated and fullscreen in that order.
    WindowGeometry geometry{1280, 800, WindowPosition{-40, 30}, true, false, true, false};
    // Holds the same values as geometry, so loading this text must reproduce geometry exactly.
    std::string valid = R"({"main": {"width": 1280, "height": 800, "x": -40, "y": 30,
        "maximized": true, "visible": false, "decorated": true, "fullscreen": false}})";
};

TEST_F(WindowStateTest, RoundTripKeepsTrackedWindowsOnly) {
    WindowStateStore saving = store();
    saving.remember("main", geometry);
    // Dropped by the default filter, so it must be absent after reloading.
    saving.remember("popup-1", WindowGeometry{400, 300});
    ASSERT_TRUE(saving.save().has_value());

    struct stat info {};
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    // Only the permission bits of the app folder that save created are compared.
    EXPECT_EQ(info.st_mode & 0777, 0700U) << "created folders are private";

    WindowStateStore loading = store();
    loading.load();
    EXPECT_EQ(loading.find("main"), geometry);
    EXPECT_EQ(loading.find("popup-1"), std::nullopt);
    // Labels are matched case-sensitively.
    EXPECT_EQ(loading.find("Main"), std::nullopt);

    // Without a filter every label is kept.
    WindowStateStore everything = store(nullptr);
    everything.remember("popup-1", WindowGeometry{400, 300});
    everything.remember("main", geometry);
    ASSERT_TRUE(everything.save().has_value());
    WindowStateStore reloaded = store(nullptr);
    reloaded.load();
    EXPECT_EQ(reloaded.find("popup-1"), (WindowGeometry{400, 300}));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(WindowStateTest, MissingOrDamagedFileMeansDefaults) {
    std::filesystem::create_directories(file.parent_path());
    // Each text is one of the following: not JSON, not an object of objects, cut short, a field of
    // the wrong type, a zero or too-large width, missing fields, or binary bytes. Every one must
    // leave main unknown.
    const std::vector<std::string> damaged{
        "",
        "{",
        "[]",
        "null",
        valid.substr(0, valid.size() / 2),  // half-written
        R"({"main": {"width": "wide", "height": 800, "x": 0, "y": 0, "maximized": false,
            "visible": true, "decorated": true, "fullscreen": false}})",
        R"({"main": {"width": 0, "height": 800, "x": 0, "y": 0, "maximized": false,
            "visible": true, "decorated": true, "fullscreen": false}})",
        R"({"main": {"width": 99999999999, "height": 800, "x": 0, "y": 0, "maximized": false,
            "visible": true, "decorated": true, "fullscreen": false}})",
        R"({"main": {"width": 800, "height": 600}})",
        R"({"main": {"width": 800, "height": 600, "x": 5, "maximized": false,
            "visible": true, "decorated": true, "fullscreen": false}})",  // x without y
        R"({"main": 5})",
        std::string("\xff\xfe\x00garbage", 10),
    };
    for (const std::string& content : damaged) {
        write(content);
        WindowStateStore loading = store();
        loading.remember("main", geometry);  // what was remembered before is replaced
        loading.load();
        EXPECT_EQ(loading.find("main"), std::nullopt) << content;
    }
    // A missing file also loads as no entries.
    std::filesystem::remove(file);
    WindowStateStore missing = store();
    missing.load();
    EXPECT_EQ(missing.find("main"), std::nullopt);

    // The same steps with the valid text must succeed, which shows that the failures above come
    // from the content and not from the setup.
    write(valid);
    WindowStateStore intact = store();
    intact.load();
    EXPECT_EQ(intact.find("main"), geometry);
}

// Loads on another thread, so that a load that blocks (on a FIFO) fails the
// test instead of hanging it; a writer then ends the blocked open.
void load_within_deadline(WindowStateStore& store, const std::filesystem::path& file) {
    // The lambda holds store by reference. The future is waited on in both branches, so the load
    // ends before store can go out of scope.
    std::future<void> loading = std::async(std::launch::async, [&store] { store.load(); });
    if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "loading " << file << " blocked";
        // A writer that comes and goes: the blocked open returns, and the
        // read after it finds the end of the data.
        const int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            close(writer);
        }
        // Waits without a limit now that the blocked open has been released.
        loading.wait();
    }
}

TEST_F(WindowStateTest, OnlyARegularFileOfAtMost64KiBIsRead) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path elsewhere = folder.path() / "elsewhere.json";
    std::ofstream(elsewhere) << valid;
    // Pads valid with spaces to exactly 65536 bytes. Trailing whitespace keeps the JSON valid, so
    // only the size decides whether it loads.
    const std::string at_limit = valid + std::string((64 << 10) - valid.size(), ' ');
    const struct {
        const char* what;
        std::function<void()> place;
        bool loads;
    } cases[] = {
        {"exactly 64 KiB", [&] { write(at_limit); }, true},
        {"one byte more", [&] { write(at_limit + " "); }, false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, false},
        {"a link to a valid file", [&] { std::filesystem::create_symlink(elsewhere, file); },
         false},
        {"a folder", [&] { std::filesystem::create_directory(file); }, false},
    };
    for (const auto& c : cases) {
        // remove_all clears whatever the previous case left: a file, FIFO, link or folder.
        std::filesystem::remove_all(file);
        c.place();
        WindowStateStore loading = store();
        load_within_deadline(loading, file);
        // The link case must fail even though its target holds valid state, because links are not
        // followed.
        EXPECT_EQ(loading.find("main").has_value(), c.loads) << c.what;
    }
}

TEST_F(WindowStateTest, ADamagedEntrySpoilsOnlyItself) {
    std::filesystem::create_directories(file.parent_path());
    write(R"({"broken": {"width": true}, "good": {"width": 10, "height": 20, "x": 1, "y": 2,
        "maximized": false, "visible": true, "decorated": false, "fullscreen": true}})");
    // No filter, so both labels are candidates and only the damage decides which one loads.
    WindowStateStore loading = store(nullptr);
    loading.load();
    EXPECT_EQ(loading.find("broken"), std::nullopt);
    EXPECT_EQ(loading.find("good"),
              (WindowGeometry{10, 20, WindowPosition{1, 2}, false, true, false, true}));
}

// A Wayland session reports no position: it saves none, and it keeps the one
// an X11 session saved before, so that session finds its window where it was.
TEST_F(WindowStateTest, AGeometryWithoutPositionKeepsThePositionSavedBefore) {
    // A nullopt position stands for a session that reports none.
    const WindowGeometry unplaced{1300, 820, std::nullopt, false, true, true, false};
    WindowStateStore fresh = store();
    fresh.remember("main", unplaced);
    ASSERT_TRUE(fresh.save().has_value());
    // Reads the saved text itself, with a 64 KiB limit, to inspect which keys were written.
    const std::optional<std::string> text = read_file(file, 1 << 16);
    ASSERT_TRUE(text.has_value());
    // There must be no x key at all, rather than a null or zero value.
    EXPECT_EQ(text->find("\"x\""), std::string::npos) << *text;
    WindowStateStore reloaded = store();
    reloaded.load();
    EXPECT_EQ(reloaded.find("main"), unplaced);

    write(valid);  // as the X11 session left it
    WindowStateStore wayland = store();
    wayland.load();
    wayland.remember("main", unplaced);
    ASSERT_TRUE(wayland.save().has_value());
    WindowStateStore x11 = store();
    x11.load();
    // Size and flags come from the Wayland save, and the position, -40,30, from the file the X11
    // session left.
    WindowGeometry expected = unplaced;
    expected.position = geometry.position;
    EXPECT_EQ(x11.find("main"), expected);
}

TEST_F(WindowStateTest, FailedSaveLeavesTheOldFile) {
    std::filesystem::create_directories(file.parent_path());
    write(valid);
    // A folder where the temporary file's rename target is cannot be replaced.
    const std::filesystem::path blocked = folder.path() / "blocked.json";
    // blocked is a non-empty folder, so renaming the temporary file onto it fails, and the
    // occupied folder must survive.
    std::filesystem::create_directories(blocked / "occupied");
    EXPECT_FALSE(write_file_atomically(blocked, "{}").has_value());
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "occupied"));
    // The two entries are nested and blocked.json. A stray temporary file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left behind";
    // The window-state file written earlier is untouched by the failed write.
    EXPECT_EQ(read_file(file), valid);
}

TEST_F(WindowStateTest, DefaultFileFollowsXdgConfigHome) {
    {
        // An absolute XDG_CONFIG_HOME is used directly, followed by the identifier and the file
        // name.
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(WindowStateStore::default_file("com.corvella.app", ".window-state.json"),
                  std::filesystem::path("/xdg/config/com.corvella.app/.window-state.json"));
    }
    // With the variable unset, the default is HOME/.config.
    ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(WindowStateStore::default_file("com.corvella.app", ".window-state.json"),
              std::filesystem::path("/home/someone/.config/com.corvella.app/.window-state.json"));
}

}  // namespace
}  // namespace corvella_shell::framework::facilities
