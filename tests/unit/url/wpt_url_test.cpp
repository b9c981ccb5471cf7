// Runs the web-platform-tests URL cases: every parser case of urltestdata.json
// (with its base, expected failure and every getter) and every host case of
// toascii.json (through parsing, the host setter and the hostname setter).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "url/url.hpp"

namespace {

using corvella_shell::url::parse;
using corvella_shell::url::Url;
using nlohmann::json;

// The directory comes from a compile-time macro. With exceptions disabled, a missing or malformed
// file yields a discarded value, so the callers' is_array assertion fails instead of the test
// throwing.
json load_fixture(const std::string& name) {
    std::ifstream file(std::string(CORVELLA_WPT_DIR) + "/" + name);
    EXPECT_TRUE(file.is_open()) << name;
    return json::parse(file, nullptr, /*allow_exceptions=*/false);
}

// Tallies one fixture file and keeps the failures' descriptions.
struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    std::vector<std::string> failures;

    // An empty problem string means the case passed; anything else is kept for the report.
    void record(const std::string& problem) {
        if (problem.empty()) {
            ++passed;
        } else {
            ++failed;
            failures.push_back(problem);
        }
    }

    // Each failure is printed before the summary, so the full list shows even though the test only
    // asserts the count.
    void report(const std::string& file) const {
        for (const auto& failure : failures) {
            std::cout << "FAIL " << failure << "\n";
        }
        std::cout << file << ": " << passed << " passed, " << failed << " failed, " << skipped
                  << " skipped\n";
    }
};

struct Getter {
    const char* name;
    std::function<std::string(const Url&)> read;
};

const std::vector<Getter>& getters() {
    // The table is built once. Each name is both the fixture key that is compared and the label
    // used in failure text.
    static const std::vector<Getter> all{
        {"href", &Url::href},         {"origin", &Url::origin},
        {"protocol", &Url::protocol}, {"username", [](const Url& u) { return u.username(); }},
        {"password", [](const Url& u) { return u.password(); }},
        {"host", &Url::host},         {"hostname", &Url::hostname},
        {"port", &Url::port},         {"pathname", &Url::pathname},
        {"search", &Url::search},     {"hash", &Url::hash},
    };
    return all;
}

std::string describe(const json& c) {
    return "input " + c["input"].dump() + " base " + c["base"].dump();
}

// Empty when the case passes; otherwise what went wrong.
std::string check_parser_case(const json& c) {
    const std::string input = c["input"].get<std::string>();
    std::optional<Url> url;
    // A non-string base (null in the fixture) means parsing with no base.
    if (c["base"].is_string()) {
        url = parse(input, c["base"].get<std::string>());
    } else {
        url = parse(input);
    }
    // A case without a "failure" key expects parsing to succeed.
    const bool expect_failure = c.value("failure", false);
    if (expect_failure || !url) {
        // Parsing failed and a failure was expected, so this passes and no getters are checked.
        if (expect_failure == !url) {
            return {};
        }
        return describe(c) + (url ? ": parsed as " + url->href() + ", expected failure"
                                  : ": failed, expected " + c["href"].dump());
    }
    std::string problems;
    for (const auto& getter : getters()) {
        // Only the getters that the case lists are compared; missing keys are not errors.
        if (!c.contains(getter.name)) {
            continue;
        }
        const std::string actual = getter.read(*url);
        const std::string expected = c[getter.name].get<std::string>();
        if (actual != expected) {
            problems += std::string(" ") + getter.name + "=" + json(actual).dump() +
                        " (expected " + json(expected).dump() + ")";
        }
    }
    return problems.empty() ? problems : describe(c) + ":" + problems;
}

// The three ways the host test uses a toascii case.
std::string check_toascii_case(const json& c) {
    const std::string input = c["input"].get<std::string>();
    // A non-string output means the host must be rejected.
    const std::optional<std::string> output =
        c["output"].is_string() ? std::optional(c["output"].get<std::string>()) : std::nullopt;
    std::string problems;

    // The host is wrapped in a full URL, so it is checked through host, hostname, pathname and
    // href together.
    const auto parsed = parse("https://" + input + "/x");
    if (output) {
        if (!parsed) {
            problems += " parse failed";
        } else if (parsed->host() != *output || parsed->hostname() != *output ||
                   parsed->pathname() != "/x" || parsed->href() != "https://" + *output + "/x") {
            problems += " parsed as " + parsed->href();
        }
    } else if (parsed) {
        problems += " parsed as " + parsed->href() + ", expected failure";
    }

    // When the input is rejected, both setters must leave the starting host "x" in place.
    const std::string expected_after_set = output.value_or("x");
    auto via_host = parse("https://x/x");
    via_host->set_host(input);
    if (via_host->host() != expected_after_set) {
        problems += " host setter gave " + via_host->host();
    }
    auto via_hostname = parse("https://x/x");
    via_hostname->set_hostname(input);
    if (via_hostname->hostname() != expected_after_set) {
        problems += " hostname setter gave " + via_hostname->hostname();
    }
    return problems.empty() ? problems : "toascii " + json(input).dump() + ":" + problems;
}

TEST(WptUrl, UrlTestData) {
    const json cases = load_fixture("urltestdata.json");
    ASSERT_TRUE(cases.is_array());
    Tally tally;
    for (const auto& c : cases) {
        // Non-object entries in the fixture array are skipped and do not count toward any total.
        if (c.is_object()) {
            tally.record(check_parser_case(c));
        }
    }
    tally.report("urltestdata.json");
    EXPECT_EQ(tally.failed, 0);
    // The lower bound keeps an empty or cut-short fixture from passing with zero failures.
    EXPECT_GT(tally.passed, 800);
}

TEST(WptUrl, ToAscii) {
    const json cases = load_fixture("toascii.json");
    ASSERT_TRUE(cases.is_array());
    Tally tally;
    for (const auto& c : cases) {
        if (c.is_object()) {
            tally.record(check_toascii_case(c));
        }
    }
    tally.report("toascii.json");
    EXPECT_EQ(tally.failed, 0);
    EXPECT_GT(tally.passed, 80);
}

}  // namespace
