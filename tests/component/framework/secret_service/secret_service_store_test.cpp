// The secret store on a real gnome-keyring (see with-private-keyring): what
// secret-tool sees after each operation, items that another program made,
// and how a locked collection and a missing bus fail.
#include "framework/secret_service/secret_service_store.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace corvella_shell::framework::secret_service {
namespace {

// Deleter for popen streams: pclose runs when the unique_ptr leaves scope and waits for the
// command to end.
struct PipeClose {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// secret-tool's arguments for an address (the test's own addresses are
// plain words, so they need no quoting).
std::string attributes(const SecretAddress& address) {
    // Builds secret-tool's attribute pairs: each key word followed by its value.
    return "service " + address.service + " account " + address.account;
}

// Runs a shell command and returns everything it wrote to stdout. If popen fails, the loop never
// runs and the result is empty.
std::string run_and_read(const std::string& command) {
    std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
    std::string output;
    char buffer[256];
    std::size_t got = 0;
    // Reads in 256-byte pieces until fread returns 0, at end of output or on error.
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        output.append(buffer, got);
    }
    return output;
}

// How many items secret-tool finds for `address`, locked ones included.
int items_seen(const SecretAddress& address) {
    // stderr is merged into the listing, but only occurrences of "[/", the start of each item's
    // bracketed object path, are counted.
    const std::string listing =
        run_and_read("secret-tool search --all " + attributes(address) + " 2>&1");
    int count = 0;
    for (std::size_t at = listing.find("[/"); at != std::string::npos;
         at = listing.find("[/", at + 1)) {
        ++count;
    }
    return count;
}

std::string secret_seen(const SecretAddress& address) {
    // The secret as secret-tool prints it, or empty output when no item matches.
    return run_and_read("secret-tool lookup " + attributes(address));
}

// An item as another program makes it (secret-tool's generic schema).
void store_elsewhere(const SecretAddress& address, const std::string& bytes) {
    // secret-tool store reads the secret from stdin, so it is written into the pipe. pclose then
    // waits for the store to finish before the test goes on.
    std::unique_ptr<FILE, PipeClose> pipe(
        popen(("secret-tool store --label=elsewhere " + attributes(address)).c_str(), "w"));
    ASSERT_TRUE(pipe);
    std::fwrite(bytes.data(), 1, bytes.size(), pipe.get());
}

// The failure kind; nothing for a success.
std::optional<SecretStoreFailure> kind_of(const SecretResult<void>& result) {
    // A success has no failure kind.
    if (result) {
        return std::nullopt;
    }
    return result.error().kind;
}

TEST(SecretServiceStore, AMissingItemIsNoEntryForGetAndDelete) {
    SecretServiceStore store;
    const SecretAddress nothing{"corvella.test.none", "nobody"};
    SecretResult<std::string> got = store.get_bytes(nothing);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, SecretStoreFailure::NoEntry);
    // Removing a missing item reports the same kind as reading it.
    EXPECT_EQ(kind_of(store.remove(nothing)), SecretStoreFailure::NoEntry);
}

TEST(SecretServiceStore, SetMakesOneItemAndThenReplacesItsSecret) {
    SecretServiceStore store;
    const SecretAddress address{"corvella.test.set", "operator"};
    // Setting a new address creates the item, which secret-tool must then see.
    ASSERT_TRUE(store.set_bytes(address, R"({"phone":"13800138000","password":"a"})"));
    EXPECT_EQ(secret_seen(address), R"({"phone":"13800138000","password":"a"})");
    ASSERT_TRUE(store.set_bytes(address, "second"));
    // Still one item after the second set: set replaces the secret instead of adding a second
    // item.
    EXPECT_EQ(items_seen(address), 1);
    EXPECT_EQ(secret_seen(address), "second");
    EXPECT_EQ(store.get_bytes(address).value(), "second");
    ASSERT_TRUE(store.remove(address));
    // remove deletes the item itself, not only its secret.
    EXPECT_EQ(items_seen(address), 0);
}

TEST(SecretServiceStore, AnItemAnotherProgramMadeIsTheSameItem) {
    SecretServiceStore store;
    const SecretAddress address{"corvella.test.elsewhere", "operator"};
    // Made with secret-tool's own label and schema, so the store must find it by the two
    // attributes alone.
    store_elsewhere(address, "made elsewhere");
    EXPECT_EQ(store.get_bytes(address).value(), "made elsewhere");
    ASSERT_TRUE(store.set_bytes(address, "replaced"));
    EXPECT_EQ(items_seen(address), 1);
    EXPECT_EQ(secret_seen(address), "replaced");
    ASSERT_TRUE(store.remove(address));
    EXPECT_EQ(items_seen(address), 0);
    // A second remove finds nothing to delete.
    EXPECT_EQ(kind_of(store.remove(address)), SecretStoreFailure::NoEntry);
}

TEST(SecretServiceStore, OnlyBothAttributesFindAnItem) {
    SecretServiceStore store;
    // Each decoy matches the address on one attribute only.
    store_elsewhere({"corvella.test.partial", "someone"}, "theirs");
    store_elsewhere({"corvella.test.other", "operator"}, "theirs");
    const SecretAddress address{"corvella.test.partial", "operator"};
    EXPECT_EQ(store.get_bytes(address).error().kind, SecretStoreFailure::NoEntry);
    ASSERT_TRUE(store.set_bytes(address, "mine"));
    // The full address gets its own item, and both decoys keep their secrets.
    EXPECT_EQ(secret_seen({"corvella.test.partial", "someone"}), "theirs");
    EXPECT_EQ(secret_seen({"corvella.test.other", "operator"}), "theirs");
}

TEST(SecretServiceStore, BytesComeBackAsStoredEvenWhenTheyAreNotText) {
    SecretServiceStore store;
    const SecretAddress address{"corvella.test.bytes", "operator"};
    // The bytes are not valid UTF-8 and must come back unchanged.
    store_elsewhere(address, "\xFF\xFE{");
    EXPECT_EQ(store.get_bytes(address).value(), "\xFF\xFE{");
}

// The collection is locked and its unlock prompt cannot be shown.
TEST(LockedSecretService, NothingIsReadWrittenOrDeleted) {
    SecretServiceStore store;
    const SecretAddress locked{"corvella.test.locked", "item"};
    // The locked item must exist before the store touches it. search --all lists locked items too.
    ASSERT_EQ(items_seen(locked), 1);
    SecretResult<std::string> got = store.get_bytes(locked);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, SecretStoreFailure::NoAccess) << got.error().detail;
    // detail carries a message, printed above when the kind check fails.
    EXPECT_FALSE(got.error().detail.empty());
    EXPECT_EQ(kind_of(store.set_bytes(locked, "after")), SecretStoreFailure::NoAccess);
    // Creating a new item also needs the locked collection, so it fails the same way.
    EXPECT_EQ(kind_of(store.set_bytes({"corvella.test.new", "item"}, "new")),
              SecretStoreFailure::NoAccess);
    EXPECT_EQ(kind_of(store.remove(locked)), SecretStoreFailure::NoAccess);
    // Still one locked item and no new one: the failed calls changed nothing.
    EXPECT_EQ(items_seen(locked), 1);
    EXPECT_EQ(items_seen({"corvella.test.new", "item"}), 0);
}

TEST(UnreachableSecretService, EveryOperationIsOutOfReach) {
    // Runs with no reachable secret service. Every call must report NoAccess, and reads must carry
    // a detail.
    SecretServiceStore store;
    const SecretAddress address{"corvella.test.unreachable", "operator"};
    SecretResult<std::string> got = store.get_bytes(address);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, SecretStoreFailure::NoAccess);
    EXPECT_FALSE(got.error().detail.empty());
    EXPECT_EQ(kind_of(store.set_bytes(address, "x")), SecretStoreFailure::NoAccess);
    EXPECT_EQ(kind_of(store.remove(address)), SecretStoreFailure::NoAccess);
}

}  // namespace
}  // namespace corvella_shell::framework::secret_service
