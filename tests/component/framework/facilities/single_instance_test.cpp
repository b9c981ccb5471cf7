/*
 * Runs the single-instance facility through real probe processes that share a per-test runtime
 * folder, so each test's socket and record file are its own. A launch that finds a listening
 * instance hands over its arguments, working folder and activation token, then exits 0. The
 * instance appends each handover as a JSON line that the tests read back. Raw socket calls fake a
 * stale socket, a listener that drops the connection and misbehaving peers; the launch frame codec
 * and runtime folder choice are checked directly.
 */
#include "framework/facilities/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "framework/facilities/app_folders.hpp"
#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr const char* identifier = "com.corvella.probe";

sockaddr_un address_of(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most size minus one bytes are copied, so sun_path always
    // ends in a NUL; longer paths are cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

bool accepts_connections(const std::filesystem::path& path) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = address_of(path);
    // connect succeeds only while something listens; a socket file left without a listener is
    // refused.
    const bool connected =
        connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    using Environment = std::map<std::string, std::optional<std::string>>;

    pid_t launch(int linger_ms, std::vector<std::string> extra = {},
                 std::optional<std::filesystem::path> cwd = std::nullopt, Environment tokens = {}) {
        ProcessOptions options;
        options.argv = {FACILITY_PROBE, "instance", identifier, record().string(),
                        std::to_string(linger_ms)};
        options.argv.insert(options.argv.end(), extra.begin(), extra.end());
        // No launcher's token unless the test gives one.
        options.env = {{"XDG_ACTIVATION_TOKEN", std::nullopt},
                       {"DESKTOP_STARTUP_ID", std::nullopt}};
        for (auto& [name, value] : tokens) {
            options.env[name] = std::move(value);
        }
        // runtime_folder returns an absolute XDG_RUNTIME_DIR as given, so the socket and record of
        // every probe in one test land in runtime_dir.
        options.env["XDG_RUNTIME_DIR"] = runtime_dir.path().string();
        options.cwd = std::move(cwd);
        const pid_t pid = start_process(options);
        // Every started pid, including -1 from a failed start, is kept for TearDown, which kills
        // and reaps any that still run.
        started.push_back(pid);
        return pid;
    }

    void TearDown() override {
        for (pid_t pid : started) {
            stop_process(pid);
        }
    }

    std::filesystem::path socket() const {
        return runtime_dir.path() / (std::string(identifier) + ".sock");
    }
    std::filesystem::path record() const { return runtime_dir.path() / "launches.jsonl"; }

    TempFolder runtime_dir;
    std::vector<pid_t> started;
};

TEST_F(SingleInstanceTest, SecondLaunchHandsOverArgumentsAndWorkingFolderAndExitsZero) {
    // A 60 s linger keeps the first instance up for the whole test, and the socket file appearing
    // shows it has claimed the name.
    const pid_t first = launch(60000);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket()); }));

    TempFolder elsewhere;
    // One argument holds a blank and one is empty; each must survive the handover as a separate
    // entry.
    const pid_t second = launch(0, {"--open", "two words", ""}, elsewhere.path());
    EXPECT_EQ(wait_for_exit(second, 10s), 0);

    ASSERT_TRUE(eventually([&] { return read_lines(record()).size() == 1; }));
    const auto launch_record = nlohmann::json::parse(read_lines(record()).front());
    const auto argv = launch_record["argv"].get<std::vector<std::string>>();
    // Only the last three entries are compared, since the handed-over argv starts with the probe's
    // own path and mode arguments.
    ASSERT_GE(argv.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(argv.end() - 3, argv.end()),
              (std::vector<std::string>{"--open", "two words", ""}));
    // The recorded working folder is compared with the canonical form of the temporary path.
    EXPECT_EQ(launch_record["cwd"], std::filesystem::canonical(elsewhere.path()).string());
    EXPECT_EQ(launch_record["token"], "(none)");

    EXPECT_EQ(wait_for_exit(first, 0ms), std::nullopt) << "the first instance keeps running";
}

// The launcher's token reaches the running instance: the Wayland one first,
// the X11 one otherwise, and never one that could not go on to a compositor.
TEST_F(SingleInstanceTest, SecondLaunchHandsOverItsLaunchersActivationToken) {
    launch(60000);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket()); }));
    // One byte over max_activation_token, which the "too long" case expects to be dropped.
    const std::string too_long(max_activation_token + 1, 'a');
    const struct {
        const char* what;
        Environment env;
        const char* recorded;
    } cases[] = {
        {"Wayland", {{"XDG_ACTIVATION_TOKEN", "9fcddc9a03278c65"}}, "9fcddc9a03278c65"},
        {"X11",
         {{"DESKTOP_STARTUP_ID", "dock-42-host-corvella-1_TIME1234"}},
         "dock-42-host-corvella-1_TIME1234"},
        {"both", {{"XDG_ACTIVATION_TOKEN", "wayland"}, {"DESKTOP_STARTUP_ID", "x11"}}, "wayland"},
        {"a blank in the Wayland one",
         {{"XDG_ACTIVATION_TOKEN", "two words"}, {"DESKTOP_STARTUP_ID", "x11"}},
         "x11"},
        {"too long", {{"XDG_ACTIVATION_TOKEN", too_long}}, "(none)"},
        {"control character", {{"DESKTOP_STARTUP_ID", "id\x1b[2J"}}, "(none)"},
        {"empty", {{"XDG_ACTIVATION_TOKEN", ""}}, "(none)"},
    };
    std::size_t handed_over = 0;
    for (const auto& c : cases) {
        const pid_t second = launch(0, {}, std::nullopt, c.env);
        EXPECT_EQ(wait_for_exit(second, 10s), 0) << c.what;
        ++handed_over;
        // handed_over counts the lines expected so far, and the newest record, at the back,
        // belongs to this case.
        ASSERT_TRUE(eventually([&] { return read_lines(record()).size() == handed_over; }));
        const auto recorded = nlohmann::json::parse(read_lines(record()).back());
        EXPECT_EQ(recorded["token"], c.recorded) << c.what;
    }
}

TEST_F(SingleInstanceTest, SimultaneousLaunchesEndWithExactlyOneInstance) {
    constexpr int launches = 8;
    std::vector<pid_t> pids;
    for (int index = 0; index < launches; ++index) {
        // All eight start at once with a long linger, so whichever wins the claim stays up while
        // the others must hand over.
        pids.push_back(launch(60000, {"launch " + std::to_string(index)}));
    }
    // Every launch but one hands over and ends with 0; one stays.
    std::map<pid_t, int> exits;
    eventually(
        [&] {
            for (pid_t pid : pids) {
                if (!exits.contains(pid)) {
                    if (const std::optional<int> code = wait_for_exit(pid, 0ms)) {
                        exits[pid] = *code;
                    }
                }
            }
            // Seven exits are enough: the survivor lingers past the 20 s limit, so waiting for all
            // eight would only run into the cap.
            return exits.size() >= launches - 1U;
        },
        20s);
    EXPECT_EQ(exits.size(), launches - 1U);
    EXPECT_TRUE(std::ranges::all_of(exits, [](const auto& exit) { return exit.second == 0; }));
    // The pause gives a late exit of the survivor time to show before it is checked.
    std::this_thread::sleep_for(200ms);
    for (pid_t pid : pids) {
        if (!exits.contains(pid)) {
            EXPECT_EQ(wait_for_exit(pid, 0ms), std::nullopt) << "the one instance keeps running";
        }
    }
    // Seven lines show that each handover reached the one instance exactly once.
    EXPECT_TRUE(eventually([&] { return read_lines(record()).size() == launches - 1U; }));
}

TEST_F(SingleInstanceTest, StaleSocketOfADeadInstanceIsReplaced) {
    // A socket file with nobody listening, as a crashed instance leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = address_of(socket());
    // Binding creates the socket file, and closing without unlinking leaves it with no listener.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    ASSERT_TRUE(std::filesystem::is_socket(socket()));

    const pid_t first = launch(60000);
    ASSERT_TRUE(eventually([&] { return accepts_connections(socket()); }))
        << "the first launch listens in place of the stale socket";
    const pid_t second = launch(0, {"after recovery"});
    EXPECT_EQ(wait_for_exit(second, 10s), 0);
    EXPECT_TRUE(eventually([&] { return read_lines(record()).size() == 1; }));
    EXPECT_EQ(wait_for_exit(first, 0ms), std::nullopt);
}

// An instance that is ending takes the connection but never answers: the
// new launch runs the election again and becomes the instance itself.
TEST_F(SingleInstanceTest, LaunchTakesOverFromAnInstanceThatEndsMidHandover) {
    const int ending = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = address_of(socket());
    ASSERT_EQ(bind(ending, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // This listener stands in for an instance: it takes the probe's connection and then
    // disappears.
    ASSERT_EQ(listen(ending, 4), 0);

    const pid_t launched = launch(60000);
    pollfd waiting{ending, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10000), 1);
    // Accepting and closing at once drops the connection with no answer. Closing the listener then
    // leaves its socket file with nothing listening.
    close(accept(ending, nullptr, nullptr));
    close(ending);

    EXPECT_TRUE(eventually([&] { return accepts_connections(socket()); }));
    // Still running after the socket accepts again means the probe took over instead of exiting as
    // a secondary.
    EXPECT_EQ(wait_for_exit(launched, 0ms), std::nullopt) << "it runs as the instance now";
}

TEST_F(SingleInstanceTest, SomethingElseAtTheSocketPathIsLeftAloneAndRefused) {
    std::ofstream(socket()) << "not a socket";
    const pid_t probe = launch(0);
    // Exit 1 is the probe's error path, taken when claiming fails.
    EXPECT_EQ(wait_for_exit(probe, 10s), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(socket()));
}

TEST_F(SingleInstanceTest, SilentOrGarbledPeersDoNotStopTheListener) {
    const pid_t first = launch(60000);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket()); }));
    sockaddr_un address = address_of(socket());
    // One peer says nothing and stays connected; another announces a huge frame.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int garbled = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(garbled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const char huge[] = {'\x7f', '\xff', '\xff', '\xff'};
    // These four bytes are the header that launch_payload_size refuses in the LaunchMessage test
    // below.
    ASSERT_EQ(write(garbled, huge, sizeof huge), 4);

    const pid_t second = launch(0, {"still served"});
    EXPECT_EQ(wait_for_exit(second, 10s), 0);
    // The second launch is served while both bad peers are still connected, so neither holds up
    // the listener.
    EXPECT_TRUE(eventually([&] { return read_lines(record()).size() == 1; }));
    close(silent);
    close(garbled);
    stop_process(first);
}

TEST(LaunchMessageTest, RoundTripsAndRejectsDamagedPayloads) {
    // The explicit length keeps the NUL inside the string instead of ending it early, next to an
    // empty and a non-ASCII argument.
    const LaunchMessage message{{"/usr/bin/corvella", "", "ünïcode", std::string("nul\0byte", 8)},
                                "/home/user"};
    const Result<std::string> frame = encode_launch(message);
    ASSERT_TRUE(frame.has_value());
    const std::string_view header(frame->data(), launch_frame_header_size);
    // The header alone must announce exactly the number of bytes that follow it in the frame.
    ASSERT_EQ(launch_payload_size(header), frame->size() - launch_frame_header_size);
    const std::string payload = frame->substr(launch_frame_header_size);
    EXPECT_EQ(decode_launch_payload(payload), message);

    LaunchMessage with_token = message;
    with_token.activation_token = "sway/corvella-1_TIME99";
    const Result<std::string> token_frame = encode_launch(with_token);
    ASSERT_TRUE(token_frame.has_value());
    const std::string token_payload = token_frame->substr(launch_frame_header_size);
    EXPECT_EQ(decode_launch_payload(token_payload), with_token);
    EXPECT_EQ(token_payload.substr(0, payload.size()), payload)
        << "a token only adds to what a launch sent before";

    // A token that could not go on to a compositor is neither sent nor taken.
    const std::string four_spaces_long("\0\0\0\x04", 4);
    // Each damaged payload must be refused as a whole.
    const std::vector<std::string> damaged{
        "",                                                 // nothing at all
        payload.substr(0, payload.size() - 1),              // truncated
        payload + "x",                                      // bytes left over
        token_payload + "x",                                // bytes after the token
        token_payload.substr(0, token_payload.size() - 1),  // truncated token
        payload + four_spaces_long + "a b\n",               // a token with blanks
        payload + std::string(4, '\0'),                     // an empty token
        std::string("\xff\xff\xff\xff", 4) + "\0\0\0\0",    // counts more than it holds
    };
    for (const std::string& bytes : damaged) {
        EXPECT_FALSE(decode_launch_payload(bytes).has_value()) << testing::PrintToString(bytes);
    }
    with_token.activation_token = "a b";
    // The encoder applies the same rule as the decoder, refusing a token with a blank.
    EXPECT_FALSE(encode_launch(with_token).has_value());
    EXPECT_FALSE(launch_payload_size(std::string("\x7f\xff\xff\xff", 4)).has_value());
}

TEST(RuntimeFolderTest, UsesXdgRuntimeDirElseAPrivateFolderThatMustBeOurs) {
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        EXPECT_EQ(runtime_folder("app"), std::filesystem::path("/run/user/4242"));
    }
    // Putting the process id in the name keeps concurrent test runs from sharing the fallback
    // folder, which lives in /tmp under the id and the user id.
    const std::string id = "corvella-folder-test-" + std::to_string(getpid());
    const std::filesystem::path fallback =
        std::filesystem::path("/tmp") / (id + "-" + std::to_string(getuid()));
    // Clearing leftovers first lets the call below create the folder itself and set its mode.
    std::filesystem::remove_all(fallback);
    {
        ScopedEnv relative("XDG_RUNTIME_DIR", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(runtime_folder(id), fallback);
    }
    ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(runtime_folder(id), fallback);
    struct stat info {};
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    // A freshly created fallback folder has mode 0700, open only to its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    chmod(fallback.c_str(), 0755);  // opened to others: refused
    EXPECT_FALSE(runtime_folder(id).has_value());
    std::filesystem::remove_all(fallback);
    // The same name made a symbolic link to a real folder is refused too.
    std::filesystem::create_directory_symlink("/tmp", fallback);  // not a real folder: refused
    EXPECT_FALSE(runtime_folder(id).has_value());
    std::filesystem::remove(fallback);

    // Empty, dot, slash-bearing and blank-bearing identifiers are each refused.
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "white space"}) {
        EXPECT_FALSE(runtime_folder(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace corvella_shell::framework::facilities
