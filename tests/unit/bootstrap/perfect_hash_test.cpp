// The perfect-hash construction and lookup: every key finds its own slot,
// nothing else is found, and bad key sets are refused.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "perfect_hash_builder.hpp"

namespace corvella_shell::tools {
namespace {

using Map = bootstrap::PerfectHashMap<std::size_t>;

// Holds the generated tables the way the embedder's output does, but built at
// run time from a layout.
struct BuiltMap {
    std::vector<std::string> keys;
    PerfectHashLayout layout;
    std::vector<Map::Slot> slots;

    Map map() const { return Map{layout.seed, layout.displacements, slots}; }
};

BuiltMap build(std::vector<std::string> keys) {
    auto layout = build_perfect_hash(keys);
    EXPECT_TRUE(layout.has_value());
    BuiltMap built{std::move(keys), layout.value_or(PerfectHashLayout{}), {}};
    for (std::size_t key_index : built.layout.slot_keys) {
        built.slots.push_back(Map::Slot{built.keys[key_index], key_index});
    }
    return built;
}

TEST(PerfectHash, FindsEveryKeyOfALargeSetAndNothingElse) {
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        // Keys that differ in one character, in length, or only in case.
        keys.push_back(fmt::format("/assets/file-{}.js", i));
        keys.push_back(fmt::format("/Assets/file-{}.js", i));
    }
    keys.push_back("");
    const BuiltMap built = build(keys);
    ASSERT_EQ(built.slots.size(), keys.size());
    const Map map = built.map();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t* found = map.find(keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(*found, i);
    }
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(map.find(fmt::format("/assets/file-{}.jS", i)), nullptr);
        EXPECT_EQ(map.find(fmt::format("/assets/file-{}.js ", i)), nullptr);
    }
}

TEST(PerfectHash, UsesAboutOneDisplacementPairPerFiveKeys) {
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) {
        keys.push_back(fmt::format("k{}", i));
    }
    EXPECT_EQ(build(keys).layout.displacements.size(), 20u);
}

TEST(PerfectHash, IsTheSameFromRunToRun) {
    const std::vector<std::string> keys = {"/index.html", "/boot.js", "/logo.png"};
    const auto first = build_perfect_hash(keys);
    const auto second = build_perfect_hash(keys);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->seed, second->seed);
    EXPECT_EQ(first->slot_keys, second->slot_keys);
}

TEST(PerfectHash, RefusesDuplicateKeys) {
    EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"}).has_value());
}

TEST(PerfectHash, AnEmptyMapFindsNothing) {
    const BuiltMap built = build({});
    EXPECT_EQ(built.map().find(""), nullptr);
    EXPECT_EQ(built.map().find("/index.html"), nullptr);
}

}  // namespace
}  // namespace corvella_shell::tools
