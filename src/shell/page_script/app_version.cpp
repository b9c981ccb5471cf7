/*
 * Keeps the remembered version in a function-local static, created on first use, so no start-up
 * order reaches it uninitialised.
 */
#include "shell/page_script/app_version.hpp"

#include <utility>

namespace corvella_shell {
namespace {

std::string& version_slot() {
    static std::string version;
    return version;
}

}  // namespace

void remember_app_version(std::string version_text) {
    version_slot() = std::move(version_text);
}

const std::string& app_version() {
    return version_slot();
}

}  // namespace corvella_shell
