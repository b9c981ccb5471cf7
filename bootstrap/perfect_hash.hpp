#pragma once
// Static perfect-hash maps: generated at build time as constant data, so
// nothing is built when the program starts. A lookup hashes the key once with
// the map's seed, picks one slot through a displacement pair and compares that
// slot's key byte for byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvella_shell::bootstrap {

// The three values a key's hash splits into: which displacement pair to use
// (bucket), and the two terms the pair displaces into a slot index.
struct KeyHash {
    std::uint32_t bucket;
    std::uint32_t first;
    std::uint32_t second;
};

namespace perfect_hash_detail {

// The splitmix64 finaliser: spreads every input bit over the whole word.
constexpr std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

}  // namespace perfect_hash_detail

// FNV-1a over the key, started from the seed and finished by two rounds of
// mixing; the generator and the lookup must agree on it exactly.
constexpr KeyHash hash_key(std::string_view key, std::uint64_t seed) {
    std::uint64_t state = perfect_hash_detail::mix(seed ^ 0xcbf29ce484222325ULL);
    for (char byte : key) {
        state ^= static_cast<std::uint8_t>(byte);
        state *= 0x100000001b3ULL;
    }
    const std::uint64_t low = perfect_hash_detail::mix(state ^ key.size());
    const std::uint64_t high = perfect_hash_detail::mix(low + 0x9e3779b97f4a7c15ULL);
    return KeyHash{static_cast<std::uint32_t>(high >> 32), static_cast<std::uint32_t>(low),
                   static_cast<std::uint32_t>(low >> 32)};
}

struct Displacement {
    std::uint32_t multiplier;
    std::uint32_t offset;
};

// The slot a key lands in, given its bucket's displacement pair.
constexpr std::size_t slot_index(const KeyHash& hash, const Displacement& displacement,
                                 std::size_t slot_count) {
    const std::uint64_t mixed =
        std::uint64_t{hash.first} * displacement.multiplier + hash.second + displacement.offset;
    return static_cast<std::size_t>(mixed % slot_count);
}

template <typename Value>
struct PerfectHashMap {
    struct Slot {
        std::string_view key;
        Value value;
    };

    std::uint64_t seed = 0;
    std::span<const Displacement> displacements;
    std::span<const Slot> slots;

    // The value stored under exactly `key`, or null.
    constexpr const Value* find(std::string_view key) const {
        if (slots.empty() || displacements.empty()) {
            return nullptr;
        }
        const KeyHash hash = hash_key(key, seed);
        const Displacement& displacement = displacements[hash.bucket % displacements.size()];
        const Slot& slot = slots[slot_index(hash, displacement, slots.size())];
        return slot.key == key ? &slot.value : nullptr;
    }
};

}  // namespace corvella_shell::bootstrap
