#pragma once
// Single instance: the first launch of the program listens on a Unix
// socket named from the application identifier; a later launch finds it,
// hands over its arguments, working folder and activation token, and ends.
//
// The election is serialised by an flock'ed lock file beside the socket, so
// launches at the same moment end with exactly one listener. A socket file
// left by an instance that died (nobody listening) is replaced.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>

#include "base/error.hpp"
#include "framework/facilities/launch_message.hpp"
#include "framework/facilities/unique_fd.hpp"
#include "framework/runtime/runtime.hpp"

namespace corvella_shell::framework::facilities {

using LaunchHandler = std::function<void(LaunchMessage)>;

// The running instance's side: owns the listening socket.
class InstanceListener {
  public:
    InstanceListener(UniqueFd socket, std::filesystem::path path);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Serves later launches as tasks on `runtime`: each one that hands over
    // a well-formed message (from a process of the same user) reaches
    // `on_launch` on a runtime thread. Call once.
    void start(Runtime& runtime, LaunchHandler on_launch);

    const std::filesystem::path& path() const { return path_; }

  private:
    UniqueFd socket_;
    std::filesystem::path path_;
    TaskHandle serving_;
};

// This launch handed its message to the running instance and should end
// with exit code 0.
struct AnotherInstanceRuns {};

using InstanceClaim = std::variant<std::unique_ptr<InstanceListener>, AnotherInstanceRuns>;

// "<runtime folder>/<identifier>.sock" (see runtime_folder).
Result<std::filesystem::path> single_instance_socket(std::string_view identifier);

// Becomes the running instance, or hands `launch` to the one that runs.
Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket,
                                            const LaunchMessage& launch);

// This process's arguments, working folder and the activation token its
// launcher gave it.
Result<LaunchMessage> current_launch();

}  // namespace corvella_shell::framework::facilities
