// libFuzzer target for the asset protocol's path handling: from the address
// a page asks for down to the perfect-hash lookup of the embedded boot files.
//
// The input is tried three ways: as a whole address, as the path after
// "corvella://localhost/", and as a key for the perfect-hash maps.
// Properties:
// - any address is answered 200 or 404, never a crash;
// - a 200 carries exactly one stored file, with that file's content type,
//   and a page with the policy and the nonce the response names; a 404
//   carries nothing;
// - the perfect-hash lookup finds a key exactly when it is stored.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bootstrap/boot_assets.hpp"
#include "framework/protocol/asset_request.hpp"
#include "framework/protocol/content_type.hpp"
#include "framework/protocol/csp.hpp"
#include "framework/protocol/preconnect.hpp"

namespace {

using namespace corvella_shell;
using framework::AssetResponse;

constexpr std::string_view POLICY = "default-src 'self'; style-src 'self' 'unsafe-inline'";
constexpr std::uint64_t NONCE = 1234567;

[[noreturn]] void fail(const char* what, std::string_view address) {
    std::fprintf(stderr, "%s\n  address: %.*s\n", what, static_cast<int>(address.size()),
                 address.data());
    std::abort();
}

std::uint64_t fixed_nonce() {
    return NONCE;
}

// The response a stored key gets, with the same nonce.
AssetResponse expected_for(const bootstrap::BootAssets& assets, std::string_view key) {
    AssetResponse expected;
    const auto bytes = assets.get(key);
    expected.status = 200;
    expected.content_type = std::string(framework::content_type_for(key));
    expected.body.assign(bytes->begin(), bytes->end());
    if (framework::is_html_key(key)) {
        const auto page =
            framework::apply_csp(POLICY, expected.body, assets.page_hashes(key), fixed_nonce);
        expected.body = page.html;
        expected.policy = page.policy;
        expected.preconnect = framework::preconnect_link(assets.preconnect_addresses(key));
    }
    return expected;
}

bool same(const AssetResponse& a, const AssetResponse& b) {
    return a.status == b.status && a.content_type == b.content_type && a.body == b.body &&
           a.policy == b.policy && a.preconnect == b.preconnect;
}

void check_answer(const bootstrap::BootAssets& assets, std::string_view address) {
    const AssetResponse answer =
        framework::answer_asset_request(address, assets, POLICY, fixed_nonce);
    if (answer.status == 404) {
        if (!answer.body.empty() || !answer.policy.empty() || !answer.preconnect.empty()) {
            fail("a 404 carries a body, a policy or a Link header", address);
        }
        return;
    }
    if (answer.status != 200) {
        fail("neither 200 nor 404", address);
    }
    bool stored = false;
    assets.for_each([&](std::string_view key, auto) {
        stored = stored || same(answer, expected_for(assets, key));
    });
    if (!stored) {
        fail("a 200 that is not exactly one stored file", address);
    }
}

template <typename Map>
void check_lookup(const Map& map, std::string_view key) {
    bool stored = false;
    for (const auto& slot : map.slots) {
        stored = stored || slot.key == key;
    }
    const auto* found = map.find(key);
    if ((found != nullptr) != stored) {
        fail(stored ? "a stored key is not found" : "a key that is not stored is found", key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto& tables = bootstrap::embedded_boot_asset_tables();
    const bootstrap::BootAssets assets(tables);
    check_answer(assets, input);
    check_answer(assets, "corvella://localhost/" + std::string(input));
    check_lookup(tables.files, input);
    check_lookup(tables.page_hashes, input);
    return 0;
}
