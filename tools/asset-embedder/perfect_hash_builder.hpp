#pragma once
// Finds, at build time, the seed and displacement pairs of a perfect-hash map
// over a fixed set of keys (hash, displace and compress).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/perfect_hash.hpp"

namespace corvella_shell::tools {

struct PerfectHashLayout {
    std::uint64_t seed = 0;
    std::vector<bootstrap::Displacement> displacements;
    // For each slot, the index of the key stored there.
    std::vector<std::size_t> slot_keys;
};

// Nothing when the keys hold a duplicate or no seed works (never seen for
// distinct keys: every seed tried changes all hashes).
std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace corvella_shell::tools
