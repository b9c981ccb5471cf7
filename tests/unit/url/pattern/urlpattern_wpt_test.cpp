// Runs every case of the web-platform-tests URL Pattern data: constructor
// errors, the compiled component patterns, and test()/exec() results with
// their groups. Cases whose custom regexps need features RE2 cannot run are
// skipped, and each skip is printed with its reason.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "url/pattern/url_pattern.hpp"
#include "url/url.hpp"

namespace {

using corvella_shell::url::pattern::ComponentResult;
using corvella_shell::url::pattern::is_unsupported_regexp_error;
using corvella_shell::url::pattern::UrlPattern;
using corvella_shell::url::pattern::UrlPatternInit;
using corvella_shell::url::pattern::UrlPatternInput;
using corvella_shell::url::pattern::UrlPatternOptions;
using corvella_shell::url::pattern::UrlPatternResult;
using nlohmann::json;

constexpr std::array<const char*, 8> kComponents = {"protocol", "username", "password", "hostname",
                                                    "port",     "pathname", "search",   "hash"};

// Lone UTF-16 surrogate escapes become U+FFFD, as the browser's conversion
// to a scalar value string does; the JSON reader refuses them otherwise.
std::string replace_lone_surrogates(const std::string& text) {
    auto escape_at = [&](std::size_t i, unsigned& value) {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
            return false;
        value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
        return true;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (!escape_at(i, value) || value < 0xD800 || value > 0xDFFF) {
            out.push_back(text[i]);
            continue;
        }
        unsigned trail = 0;
        if (value <= 0xDBFF && escape_at(i + 6, trail) && trail >= 0xDC00 && trail <= 0xDFFF) {
            out += text.substr(i, 12);
            i += 11;
            continue;
        }
        out += "\\uFFFD";
        i += 5;
    }
    return out;
}

json load_cases() {
    std::ifstream file(std::string(CORVELLA_WPT_DIR) + "/urlpatterntestdata.json");
    std::stringstream buffer;
    buffer << file.rdbuf();
    return json::parse(replace_lone_surrogates(buffer.str()));
}

// The init members by their names in the data, baseURL last.
const std::array<std::pair<const char*, std::optional<std::string> UrlPatternInit::*>, 9>
    kInitFields = {{
        {"protocol", &UrlPatternInit::protocol},
        {"username", &UrlPatternInit::username},
        {"password", &UrlPatternInit::password},
        {"hostname", &UrlPatternInit::hostname},
        {"port", &UrlPatternInit::port},
        {"pathname", &UrlPatternInit::pathname},
        {"search", &UrlPatternInit::search},
        {"hash", &UrlPatternInit::hash},
        {"baseURL", &UrlPatternInit::base_url},
    }};

UrlPatternInit init_of(const json& object) {
    UrlPatternInit init;
    for (const auto& [key, member] : kInitFields) {
        if (object.contains(key))
            init.*member = object[key].get<std::string>();
    }
    return init;
}

UrlPatternInput input_of(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    return init_of(value);
}

// The constructor arguments: (input), (input, base), (input, options) or
// (input, base, options). A third argument in another order is a type error.
struct PatternArguments {
    UrlPatternInput input = UrlPatternInit{};
    std::optional<std::string> base_url;
    UrlPatternOptions options;
    bool malformed = false;
};

PatternArguments pattern_arguments(const json& args) {
    PatternArguments result;
    if (args.empty())
        return result;
    result.input = input_of(args[0]);
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].is_string() && i == 1) {
            result.base_url = args[i].get<std::string>();
        } else if (args[i].is_object() && i == args.size() - 1) {
            result.options.ignore_case = args[i].value("ignoreCase", false);
        } else {
            result.malformed = true;
        }
    }
    return result;
}

std::string component_of(const UrlPattern& pattern, const std::string& name) {
    using Getter = const std::string& (UrlPattern::*)() const;
    static const std::map<std::string, Getter> getters = {
        {"protocol", &UrlPattern::protocol}, {"username", &UrlPattern::username},
        {"password", &UrlPattern::password}, {"hostname", &UrlPattern::hostname},
        {"port", &UrlPattern::port},         {"pathname", &UrlPattern::pathname},
        {"search", &UrlPattern::search},     {"hash", &UrlPattern::hash}};
    return (pattern.*getters.at(name))();
}

const ComponentResult& result_of(const UrlPatternResult& result, const std::string& name) {
    static const std::map<std::string, ComponentResult UrlPatternResult::*> members = {
        {"protocol", &UrlPatternResult::protocol}, {"username", &UrlPatternResult::username},
        {"password", &UrlPatternResult::password}, {"hostname", &UrlPatternResult::hostname},
        {"port", &UrlPatternResult::port},         {"pathname", &UrlPatternResult::pathname},
        {"search", &UrlPatternResult::search},     {"hash", &UrlPatternResult::hash}};
    return result.*members.at(name);
}

bool listed(const json& entry, const char* key, const std::string& component) {
    if (!entry.contains(key))
        return false;
    for (const json& item : entry[key]) {
        if (item == component)
            return true;
    }
    return false;
}

// The component pattern a case expects: given explicitly, or derived the way
// the upstream harness derives it from the constructor arguments.
std::string expected_component(const json& entry, const std::string& component) {
    if (entry.contains("expected_obj") && entry["expected_obj"].contains(component)) {
        return entry["expected_obj"][component];
    }
    const json& args = entry["pattern"];
    if (listed(entry, "exactly_empty_components", component))
        return "";
    const bool object_input = !args.empty() && args[0].is_object();
    if (object_input && args[0].contains(component) && args[0][component] != "") {
        return args[0][component];
    }
    static const std::map<std::string, std::vector<std::string>> earlier = {
        {"protocol", {}},
        {"hostname", {"protocol"}},
        {"port", {"protocol", "hostname"}},
        {"username", {}},
        {"password", {}},
        {"pathname", {"protocol", "hostname", "port"}},
        {"search", {"protocol", "hostname", "port", "pathname"}},
        {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
    };
    if (object_input) {
        for (const std::string& before : earlier.at(component)) {
            if (args[0].contains(before))
                return "*";
        }
    }
    std::optional<std::string> base;
    if (object_input && args[0].contains("baseURL")) {
        base = args[0]["baseURL"];
    } else if (args.size() > 1 && args[1].is_string()) {
        base = args[1];
    }
    if (base && component != "username" && component != "password") {
        const auto url = corvella_shell::url::parse(*base);
        if (url) {
            if (component == "protocol")
                return url->scheme();
            if (component == "hostname")
                return url->hostname();
            if (component == "port")
                return url->port();
            if (component == "pathname")
                return url->pathname();
            if (component == "search")
                return url->query().value_or("");
            if (component == "hash")
                return url->fragment().value_or("");
        }
    }
    return "*";
}

json groups_json(const ComponentResult& result) {
    json groups = json::object();
    for (const auto& [name, value] : result.groups) {
        groups[name] = value ? json(*value) : json(nullptr);
    }
    return json{{"input", result.input}, {"groups", groups}};
}

json input_json(const UrlPatternInput& input) {
    if (const auto* text = std::get_if<std::string>(&input))
        return *text;
    const auto& init = std::get<UrlPatternInit>(input);
    json object = json::object();
    for (const auto& [key, member] : kInitFields) {
        if (init.*member && std::string_view(key) != "baseURL")
            object[key] = *(init.*member);
    }
    return object;
}

// Drops the members the harness does not compare (baseURL) from an input.
json comparable_input(const json& input) {
    if (input.is_string())
        return input;
    json object = json::object();
    for (const char* key : kComponents) {
        if (input.contains(key))
            object[key] = input[key];
    }
    return object;
}

// Runs one case; returns an empty string when it passes, else the reason.
std::string run_case(const json& entry, std::string& skip_reason) {
    const PatternArguments args = pattern_arguments(entry["pattern"]);
    const bool expect_error = entry.contains("expected_obj") && entry["expected_obj"] == "error";
    auto created = args.malformed
                       ? corvella_shell::Result<UrlPattern>(corvella_shell::fail("bad arguments"))
                       : UrlPattern::create(args.input, args.base_url, args.options);
    if (expect_error) {
        return created ? "constructor succeeded, expected an error" : "";
    }
    if (!created) {
        if (is_unsupported_regexp_error(created.error())) {
            skip_reason = created.error().message;
            return "";
        }
        return "constructor failed: " + created.error().message;
    }
    for (const char* component : kComponents) {
        const std::string expected = expected_component(entry, component);
        const std::string actual = component_of(*created, component);
        if (expected != actual) {
            return fmt::format("{} pattern is '{}', expected '{}'", component, actual, expected);
        }
    }
    if (!entry.contains("inputs"))
        return "";
    const json& inputs = entry["inputs"];
    const UrlPatternInput input =
        inputs.empty() ? UrlPatternInput(UrlPatternInit{}) : input_of(inputs[0]);
    std::optional<std::string> base;
    if (inputs.size() > 1)
        base = inputs[1].get<std::string>();
    const json& expected_match = entry["expected_match"];
    auto tested = created->test(input, base);
    auto executed = created->exec(input, base);
    if (expected_match == "error") {
        return !tested && !executed ? "" : "test()/exec() succeeded, expected an error";
    }
    if (!tested || !executed)
        return "test()/exec() failed: " + tested.error().message;
    if (*tested != !expected_match.is_null()) {
        return fmt::format("test() returned {}", *tested);
    }
    if (expected_match.is_null())
        return executed->has_value() ? "exec() matched" : "";
    if (!executed->has_value())
        return "exec() did not match";
    const UrlPatternResult& result = **executed;
    const json expected_inputs =
        expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
    json actual_inputs = json::array();
    for (const UrlPatternInput& each : result.inputs)
        actual_inputs.push_back(input_json(each));
    json wanted_inputs = json::array();
    for (const json& each : expected_inputs)
        wanted_inputs.push_back(comparable_input(each));
    if (wanted_inputs.empty())
        wanted_inputs.push_back(json::object());
    if (actual_inputs != wanted_inputs) {
        return fmt::format("exec() inputs {} expected {}", actual_inputs.dump(),
                           wanted_inputs.dump());
    }
    for (const char* component : kComponents) {
        json expected;
        if (expected_match.contains(component)) {
            expected = expected_match[component];
        } else {
            expected = json{{"input", ""}, {"groups", json::object()}};
            if (!listed(entry, "exactly_empty_components", component))
                expected["groups"]["0"] = "";
        }
        const json actual = groups_json(result_of(result, component));
        if (actual != expected) {
            return fmt::format("exec() {} is {}, expected {}", component, actual.dump(),
                               expected.dump());
        }
    }
    return "";
}

TEST(UrlPatternWpt, EveryCaseOfTheDataFile) {
    const json cases = load_cases();
    ASSERT_TRUE(cases.is_array());
    int passed = 0;
    int failed = 0;
    std::vector<std::pair<std::string, std::string>> skipped;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const json& entry = cases[i];
        std::string skip_reason;
        const std::string failure = run_case(entry, skip_reason);
        const std::string label =
            fmt::format("#{} pattern {} inputs {}", i, entry["pattern"].dump(),
                        entry.value("inputs", json::array()).dump());
        if (!skip_reason.empty()) {
            skipped.emplace_back(label, skip_reason);
        } else if (failure.empty()) {
            ++passed;
        } else {
            ++failed;
            ADD_FAILURE() << label << ": " << failure;
        }
    }
    if (!skipped.empty()) {
        fmt::print("Skipped cases (regular expression features RE2 cannot run):\n");
        for (const auto& [label, reason] : skipped)
            fmt::print("  {} | {}\n", label, reason);
    }
    fmt::print("urlpatterntestdata.json: {} passed, {} failed, {} skipped\n", passed, failed,
               skipped.size());
    EXPECT_EQ(failed, 0);
}

}  // namespace
