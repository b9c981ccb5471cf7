/*
 * Checks Pending, a map from download address to destination. Recording an address again replaces
 * its entry, take returns the entry and removes it, keys match only exactly as written, and
 * entries survive a move.
 */
#include "downloads/pending.hpp"

#include <gtest/gtest.h>

namespace corvella_shell::downloads {
namespace {

TEST(PendingTest, OneEntryPerAddressTheLatestWinsAndTakingRemovesIt) {
    Pending pending;
    pending.record("https://corvella.test/download/a.pdf", "/d/a.pdf");
    pending.record("https://corvella.test/download/b.pdf", "/d/b.pdf");
    // Replaces the first a.pdf entry, so only "/d/a (1).pdf" can come back.
    pending.record("https://corvella.test/download/a.pdf", "/d/a (1).pdf");

    EXPECT_EQ(pending.take("https://corvella.test/download/a.pdf"), "/d/a (1).pdf");
    EXPECT_EQ(pending.take("https://corvella.test/download/a.pdf"), std::nullopt);
    // Keys are compared as written: the caller hands in the serialized form.
    EXPECT_EQ(pending.take("https://corvella.test/download/b.pdf?"), std::nullopt);

    Pending moved(std::move(pending));
    EXPECT_EQ(moved.take("https://corvella.test/download/b.pdf"), "/d/b.pdf");
}

}  // namespace
}  // namespace corvella_shell::downloads
