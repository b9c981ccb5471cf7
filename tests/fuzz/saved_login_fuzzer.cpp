// libFuzzer target for the saved-login reader: any text from the secret
// store must read or fail without a crash, and a record that reads and
// validates must write a text that reads back to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "credentials/saved_login.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvella_shell::credentials;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto login = read_saved_login(text);
    if (!login || validate_saved_login(*login)) {
        return 0;
    }
    std::string written;
    write_saved_login(*login, written);
    const auto again = read_saved_login(written);
    if (!again || *again != *login) {
        std::abort();
    }
    return 0;
}
