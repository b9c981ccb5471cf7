/*
 * Opens the saved login's secret-store entry under the fixed service and account names.
 */
#include "credentials/login_entry.hpp"

#include <string>

namespace corvella_shell::credentials {

Result<framework::SecretEntry> login_entry() {
    return framework::SecretEntry::open(std::string(LOGIN_SERVICE), std::string(LOGIN_ACCOUNT));
}

}  // namespace corvella_shell::credentials
