#include "perfect_hash_builder.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace corvella_shell::tools {
namespace {

using bootstrap::Displacement;
using bootstrap::KeyHash;

// Keys per displacement pair: fewer pairs keep the table small, more make
// each bucket quicker to place.
constexpr std::size_t kKeysPerBucket = 5;
constexpr int kSeedAttempts = 64;

struct Bucket {
    std::size_t index;
    std::vector<std::size_t> keys;
};

// Tries displacement pairs for one bucket until every key of it lands in a
// free slot distinct from the others; marks those slots taken.
bool place_bucket(const Bucket& bucket, const std::vector<KeyHash>& hashes,
                  std::vector<std::optional<std::size_t>>& slots, Displacement& chosen) {
    const auto slot_count = static_cast<std::uint32_t>(slots.size());
    std::vector<std::size_t> positions(bucket.keys.size());
    for (std::uint32_t multiplier = 0; multiplier < slot_count; ++multiplier) {
        for (std::uint32_t offset = 0; offset < slot_count; ++offset) {
            const Displacement candidate{multiplier, offset};
            bool fits = true;
            for (std::size_t i = 0; i < bucket.keys.size() && fits; ++i) {
                positions[i] =
                    bootstrap::slot_index(hashes[bucket.keys[i]], candidate, slots.size());
                fits = !slots[positions[i]].has_value() &&
                       std::find(positions.begin(), positions.begin() + static_cast<long>(i),
                                 positions[i]) == positions.begin() + static_cast<long>(i);
            }
            if (fits) {
                for (std::size_t i = 0; i < bucket.keys.size(); ++i) {
                    slots[positions[i]] = bucket.keys[i];
                }
                chosen = candidate;
                return true;
            }
        }
    }
    return false;
}

std::optional<PerfectHashLayout> try_seed(const std::vector<std::string>& keys,
                                          std::uint64_t seed) {
    std::vector<KeyHash> hashes;
    hashes.reserve(keys.size());
    for (const auto& key : keys) {
        hashes.push_back(bootstrap::hash_key(key, seed));
    }

    const std::size_t bucket_count = (keys.size() + kKeysPerBucket - 1) / kKeysPerBucket;
    std::vector<Bucket> buckets(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b) {
        buckets[b].index = b;
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        buckets[hashes[k].bucket % bucket_count].keys.push_back(k);
    }
    // The largest buckets go first, while most slots are still free.
    std::stable_sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) {
        return a.keys.size() > b.keys.size();
    });

    PerfectHashLayout layout{seed, std::vector<Displacement>(bucket_count), {}};
    std::vector<std::optional<std::size_t>> slots(keys.size());
    for (const Bucket& bucket : buckets) {
        if (bucket.keys.empty()) {
            continue;
        }
        if (!place_bucket(bucket, hashes, slots, layout.displacements[bucket.index])) {
            return std::nullopt;
        }
    }
    layout.slot_keys.reserve(slots.size());
    for (const auto& slot : slots) {
        layout.slot_keys.push_back(*slot);
    }
    return layout;
}

}  // namespace

std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return PerfectHashLayout{};
    }
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
        return std::nullopt;
    }
    // Seeds follow a fixed sequence so that the generated data is the same
    // from build to build.
    std::uint64_t seed = 0x636f7276656c6c61ULL;
    for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
        if (auto layout = try_seed(keys, seed)) {
            return layout;
        }
        seed = bootstrap::perfect_hash_detail::mix(seed + 0x9e3779b97f4a7c15ULL);
    }
    return std::nullopt;
}

}  // namespace corvella_shell::tools
