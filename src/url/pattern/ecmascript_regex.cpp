/*
 * Translates an ECMAScript regular expression written for the 'v' flag into equivalent RE2 pattern
 * text, or returns an error that says why it cannot. Translator decodes the source to code points
 * once, then reads disjunctions, alternatives, terms, groups and atoms by recursive descent and
 * appends RE2 text to a single output buffer as it goes. Every '.', class escape and bracketed
 * class is first built as a CodePointSet, combined by union, complement, intersection or
 * subtraction, and then written as an explicit RE2 range class. A failure at any depth throws a
 * Failure, which translate_ecmascript_regexp turns into an error value marked either invalid
 * syntax or an unsupported feature.
 */
#include "url/pattern/ecmascript_regex.hpp"

#include <fmt/format.h>
#include <unicode/uset.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "url/pattern/code_points.hpp"

namespace corvella_shell::url::pattern {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
// RE2 refuses larger counted repetitions.
constexpr unsigned kMaxRepeat = 1000;
// Limit checked by enter_nesting, where groups and bracketed classes share one depth_ counter.
constexpr int kMaxNesting = 256;

// A set of code points as sorted, disjoint, non-adjacent closed ranges.
class CodePointSet {
  public:
    using Range = std::pair<char32_t, char32_t>;

    static CodePointSet of(char32_t c) { return range(c, c); }
    // A set with one range counts as already normalized, so normalized_ keeps its default of true.
    static CodePointSet range(char32_t low, char32_t high) {
        CodePointSet set;
        set.ranges_.emplace_back(low, high);
        return set;
    }
    static CodePointSet all() { return range(0, kMaxCodePoint); }

    // Additions only append; the ranges are sorted and merged once, when the
    // set is next read, so a long class costs n log n rather than n^2.
    void add(const CodePointSet& other) {
        ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
        normalized_ = false;
    }
    void add_range(char32_t low, char32_t high) {
        ranges_.emplace_back(low, high);
        normalized_ = false;
    }
    // Walks the merged ranges and emits each gap in front of a range, then a tail up to
    // kMaxCodePoint. For example {0x30-0x39} yields 0x0-0x2F and 0x3A-0x10FFFF, and an empty set
    // yields the whole code space; the gaps come out sorted and separated, so the result needs no
    // normalizing.
    CodePointSet complement() const {
        normalize();
        CodePointSet result;
        // next is the lowest code point not yet covered by a range. open turns false when a range
        // reaches kMaxCodePoint, because high + 1 would step past the code space and no tail gap
        // remains.
        char32_t next = 0;
        bool open = true;
        for (const auto& [low, high] : ranges_) {
            // When the first range starts at 0 no gap is written, so low - 1 never wraps below
            // zero.
            if (low > next)
                result.ranges_.emplace_back(next, low - 1);
            if (high == kMaxCodePoint) {
                open = false;
                break;
            }
            next = high + 1;
        }
        if (open)
            result.ranges_.emplace_back(next, kMaxCodePoint);
        return result;
    }
    // Uses De Morgan's law, A and B equals not(not A or not B), so only complement and union are
    // needed.
    CodePointSet intersect(const CodePointSet& other) const {
        CodePointSet both = complement();
        both.add(other.complement());
        return both.complement();
    }
    CodePointSet subtract(const CodePointSet& other) const { return intersect(other.complement()); }

    // RE2 class syntax; surrogates are left out (UTF-8 text never holds them).
    std::string to_re2() const {
        // Subtracting the surrogates can leave nothing, for example for a class holding only a
        // lone surrogate.
        const CodePointSet usable = subtract(range(0xD800, 0xDFFF));
        if (usable.ranges_.empty())
            return "[^\\x00-\\x{10FFFF}]";
        std::string out = "[";
        for (const auto& [low, high] : usable.ranges_) {
            // Each bound is written as a \x{..} hex escape, so no class metacharacter ever needs
            // escaping; the range 0x30-0x39 becomes [\x{30}-\x{39}].
            out += fmt::format("\\x{{{:x}}}", static_cast<std::uint32_t>(low));
            if (high != low)
                out += fmt::format("-\\x{{{:x}}}", static_cast<std::uint32_t>(high));
        }
        out += "]";
        return out;
    }

  private:
    // Mutable so that const readers such as complement and to_re2 can sort and merge lazily.
    mutable std::vector<Range> ranges_;
    mutable bool normalized_ = true;

    void normalize() const {
        if (normalized_)
            return;
        normalized_ = true;
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<Range> merged;
        for (const Range& r : ranges_) {
            // Overlapping and adjacent ranges both merge, so [1,3] and [4,6] become [1,6].
            // back().second + 1 cannot overflow, because no range ends above 0x10FFFF.
            if (!merged.empty() && r.first <= merged.back().second + 1) {
                merged.back().second = std::max(merged.back().second, r.second);
            } else {
                merged.push_back(r);
            }
        }
        ranges_ = std::move(merged);
    }
};

CodePointSet digit_set() {
    return CodePointSet::range('0', '9');
}
CodePointSet word_set() {
    CodePointSet set = digit_set();
    set.add_range('A', 'Z');
    set.add_range('a', 'z');
    set.add_range('_', '_');
    return set;
}
// ECMAScript's WhiteSpace and LineTerminator code points.
CodePointSet space_set() {
    // Tab through carriage return covers tab, line feed, vertical tab, form feed and carriage
    // return.
    CodePointSet set = CodePointSet::range('\t', '\r');
    for (char32_t c : {U' ', U'\u00A0', U'\u1680', U'\u2028', U'\u2029', U'\u202F', U'\u205F',
                       U'\u3000', U'\uFEFF'}) {
        set.add_range(c, c);
    }
    set.add_range(0x2000, 0x200A);
    return set;
}
CodePointSet dot_set() {
    // '.' is translated without the dotAll behaviour: it matches everything except these four line
    // terminators.
    CodePointSet line_terminators = CodePointSet::of('\n');
    for (char32_t c : {U'\r', U'\u2028', U'\u2029'})
        line_terminators.add_range(c, c);
    return line_terminators.complement();
}

// The reader is deeply recursive; a failure anywhere unwinds to
// translate_ecmascript_regexp, which turns it into an error value.
struct Failure {
    RegexpError error;
};

[[noreturn]] void invalid(std::string message) {
    throw Failure{RegexpError{RegexpProblem::Invalid, std::move(message)}};
}
[[noreturn]] void unsupported(std::string message) {
    throw Failure{RegexpError{RegexpProblem::Unsupported, std::move(message)}};
}

// Characters that may be escaped to themselves anywhere; character_escape also accepts '/'.
bool is_syntax_character(char32_t c) {
    return std::u32string_view(U"^$\\.*+?()[]{}|").find(c) != std::u32string_view::npos;
}
// Punctuators that may be escaped to themselves only inside a class.
bool is_class_reserved_punctuator(char32_t c) {
    return std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos;
}
// A doubled punctuator from this list, such as "!!", is rejected inside a class.
bool is_class_reserved_double(char32_t c) {
    return std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos;
}
bool is_class_syntax_character(char32_t c) {
    return std::u32string_view(U"()[]{}/-\\|").find(c) != std::u32string_view::npos;
}

// A recursive-descent reader of the ECMAScript pattern grammar (with the
// 'v' flag) that writes the equivalent RE2 text as it goes.
class Translator {
  public:
    // The source is decoded once, so pos_ counts code points, not bytes.
    explicit Translator(std::string_view source) : src_(decode_utf8(source)) {}

    std::string run() {
        disjunction();
        // disjunction returns on a ')' that no group consumed, so leftover input can only be a
        // stray ')'.
        if (!at_end())
            invalid("unmatched ')'");
        return std::move(out_);
    }

  private:
    std::u32string src_;
    std::size_t pos_ = 0;
    std::string out_;
    std::set<std::u32string> group_names_;
    int depth_ = 0;

    bool at_end() const { return pos_ >= src_.size(); }
    char32_t peek(std::size_t ahead = 0) const {
        // Past the end this returns 0, so checks where 0 could be a real character pair it with
        // at_end or has.
        return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : 0;
    }
    bool has(std::size_t ahead) const { return pos_ + ahead < src_.size(); }
    bool looking_at(std::u32string_view text) const {
        // Yields false when fewer code points remain than text holds.
        return src_.compare(pos_, text.size(), text) == 0;
    }
    char32_t take() {
        if (at_end())
            invalid("unexpected end of pattern");
        return src_[pos_++];
    }
    void expect(char32_t c, const char* what) {
        if (at_end() || src_[pos_] != c)
            invalid(what);
        ++pos_;
    }

    void disjunction() {
        alternative();
        while (!at_end() && peek() == '|') {
            ++pos_;
            out_ += "|";
            alternative();
        }
    }

    // An alternative may be empty: "a|" is translated to "a|".
    void alternative() {
        while (!at_end() && peek() != '|' && peek() != ')')
            term();
    }

    void term() {
        const char32_t c = peek();
        // Anchors are copied unchanged. A quantifier right after one is rejected, as with "^*".
        if (c == '^' || c == '$') {
            ++pos_;
            out_ += static_cast<char>(c);
            refuse_quantifier();
            return;
        }
        // Word boundaries are handled here, before atoms. A lone trailing '\' falls through to
        // atom, and take then reports the end of the pattern.
        if (c == '\\' && (peek(1) == 'b' || peek(1) == 'B')) {
            out_ += peek(1) == 'b' ? "\\b" : "\\B";
            pos_ += 2;
            refuse_quantifier();
            return;
        }
        if (c == '(') {
            group();
        } else {
            atom();
        }
        quantifier();
    }

    // An optional quantifier after an atom: * + ? {n} {n,} {n,m}, each
    // optionally lazy.
    void quantifier() {
        if (at_end())
            return;
        const char32_t c = peek();
        if (c == '*' || c == '+' || c == '?') {
            ++pos_;
            out_ += static_cast<char>(c);
        } else if (c == '{') {
            ++pos_;
            // A bare {n} is written as {n,n}, so "{3}" becomes "{3,3}" and "{2,5}?" stays
            // "{2,5}?".
            const unsigned low = decimal();
            std::optional<unsigned> high = low;
            bool open_ended = false;
            if (!at_end() && peek() == ',') {
                ++pos_;
                if (!at_end() && peek() == '}') {
                    open_ended = true;
                    high.reset();
                } else {
                    high = decimal();
                }
            }
            expect('}', "incomplete quantifier");
            if (high && *high < low)
                invalid("numbers out of order in quantifier");
            // decimal clamps every count to 1001, so a count above the limit is caught here
            // without overflow.
            if (low > kMaxRepeat || (high && *high > kMaxRepeat)) {
                unsupported("repetition counts above 1000");
            }
            if (open_ended) {
                out_ += fmt::format("{{{},}}", low);
            } else {
                out_ += fmt::format("{{{},{}}}", low, *high);
            }
        } else {
            return;
        }
        // A trailing '?' makes the quantifier lazy and is copied unchanged.
        if (!at_end() && peek() == '?') {
            ++pos_;
            out_ += "?";
        }
        // A second quantifier, as in "a**" or "a{2}{3}", is rejected rather than nesting
        // repetitions.
        if (quantifier_ahead())
            invalid("nothing to repeat");
    }

    unsigned decimal() {
        if (at_end() || !is_ascii_digit(peek()))
            invalid("incomplete quantifier");
        unsigned value = 0;
        while (!at_end() && is_ascii_digit(peek())) {
            // Clamps on every digit, so "99999" stops at 1001 instead of wrapping.
            value = std::min(value * 10 + static_cast<unsigned>(take() - '0'), kMaxRepeat + 1);
        }
        return value;
    }

    bool quantifier_ahead() const {
        const char32_t c = peek();
        // A '{' after an atom always starts a quantifier, so "a{x" fails as an incomplete
        // quantifier rather than reading a literal brace.
        return !at_end() && (c == '*' || c == '+' || c == '?' || c == '{');
    }
    void refuse_quantifier() {
        if (quantifier_ahead())
            invalid("nothing to repeat");
    }

    void group() {
        ++pos_;  // '('
        // Tested before "?<" because "?<=" and "?<!" also begin with "?<".
        if (looking_at(U"?=") || looking_at(U"?!") || looking_at(U"?<=") || looking_at(U"?<!")) {
            unsupported("lookahead and lookbehind assertions");
        }
        if (looking_at(U"?:")) {
            pos_ += 2;
            out_ += "(?:";
        } else if (looking_at(U"?<")) {
            pos_ += 2;
            // The name is checked and recorded, but the group is written as non-capturing.
            group_name();
            // Named groups inside a custom regexp do not count as the
            // pattern's own groups.
            out_ += "(?:";
        } else if (peek() == '?') {
            if (has(1) && (peek(1) == 'i' || peek(1) == 'm' || peek(1) == 's' || peek(1) == '-')) {
                unsupported("regular expression modifier groups");
            }
            invalid("invalid group");
        } else {
            // Plain parentheses stay capturing in the RE2 text.
            out_ += "(";
        }
        // The depth is raised before the recursive read and lowered after it. A throw skips the
        // decrement, but the whole Translator is dropped then.
        enter_nesting();
        disjunction();
        --depth_;
        expect(')', "unterminated group");
        out_ += ")";
    }

    void group_name() {
        std::u32string name;
        while (!at_end() && peek() != '>') {
            const char32_t c = take();
            // The first code point must be a name start and the rest must be name parts.
            if (name.empty() ? !is_name_start(c) : !is_name_part(c))
                invalid("invalid group name");
            name.push_back(c);
        }
        expect('>', "unterminated group name");
        if (name.empty())
            invalid("empty group name");
        // Names must be unique across the whole pattern, so "(?<a>x)|(?<a>y)" is rejected.
        if (!group_names_.insert(name).second)
            invalid("duplicate group name");
    }

    void atom() {
        // take reports an error at the end of the pattern, so an empty atom position fails here.
        const char32_t c = take();
        switch (c) {
            case '.':
                out_ += dot_set().to_re2();
                return;
            case '[':
                out_ += class_contents().to_re2();
                return;
            case '\\':
                atom_escape();
                return;
            case '*':
            case '+':
            case '?':
            case '{':
                // invalid never returns, so these cases do not fall through to one another.
                invalid("nothing to repeat");
            case '}':
            case ']':
                invalid("lone quantifier bracket");
            default:
                emit_literal(c);
        }
    }

    void emit_literal(char32_t c) {
        // Only ASCII letters and digits are written raw; everything else becomes a hex escape, so
        // "." given as "\." comes out as "\x{2e}" and loses its special meaning.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out_ += static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // The empty set's class never matches, which keeps the translation valid UTF-8 text.
            out_ += CodePointSet().to_re2();  // a lone surrogate never occurs in UTF-8 text
        } else {
            out_ += fmt::format("\\x{{{:x}}}", static_cast<std::uint32_t>(c));
        }
    }

    void atom_escape() {
        const char32_t c = peek();
        // \1 through \9 are read as back-references. \0 goes on to character_escape.
        if (c >= '1' && c <= '9')
            unsupported("back-references");
        if (c == 'k')
            unsupported("named back-references");
        // Class escapes are tried first; any other escape yields exactly one code point.
        if (auto set = class_escape()) {
            out_ += set->to_re2();
            return;
        }
        const char32_t escaped = character_escape(false);
        emit_literal(escaped);
    }

    // \d \D \s \S \w \W \p{..} \P{..}; nothing when the escape is another kind.
    std::optional<CodePointSet> class_escape() {
        const char32_t c = peek();
        switch (c) {
            case 'd':
                ++pos_;
                return digit_set();
            case 'D':
                ++pos_;
                return digit_set().complement();
            case 's':
                ++pos_;
                return space_set();
            case 'S':
                ++pos_;
                return space_set().complement();
            case 'w':
                ++pos_;
                return word_set();
            case 'W':
                ++pos_;
                return word_set().complement();
            case 'p':
            case 'P': {
                ++pos_;
                CodePointSet set = unicode_property();
                // \P is the complement of the set that ICU returns for the same property.
                return c == 'P' ? set.complement() : set;
            }
            default:
                return std::nullopt;
        }
    }

    CodePointSet unicode_property() {
        expect('{', "invalid property escape");
        std::u32string name;
        while (!at_end() && peek() != '}') {
            const char32_t c = take();
            // Only ASCII letters, digits, '_' and '=' are accepted, so widening each byte to a
            // UTF-16 unit below is exact.
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '=')) {
                invalid("invalid property name");
            }
            name.push_back(c);
        }
        expect('}', "invalid property escape");
        if (name.empty())
            invalid("invalid property name");
        // For example \p{Script=Greek} becomes the ICU set pattern "\p{Script=Greek}" and is
        // resolved by uset_openPattern.
        const std::string pattern = "\\p{" + encode_utf8(name) + "}";
        std::u16string pattern16(pattern.begin(), pattern.end());
        UErrorCode status = U_ZERO_ERROR;
        USet* set =
            uset_openPattern(pattern16.data(), static_cast<int32_t>(pattern16.size()), &status);
        // The set is closed before unsupported throws, so it is released on this path.
        if (U_FAILURE(status) || set == nullptr) {
            if (set != nullptr)
                uset_close(set);
            unsupported("unknown Unicode property " + encode_utf8(name));
        }
        CodePointSet result;
        const int32_t count = uset_getRangeCount(set);
        for (int32_t i = 0; i < count; ++i) {
            UChar32 low = 0;
            UChar32 high = 0;
            uset_getItem(set, i, &low, &high, nullptr, 0, &status);
            result.add_range(static_cast<char32_t>(low), static_cast<char32_t>(high));
        }
        // Items beyond the range count are strings, which a class of single code points cannot
        // express.
        const bool has_strings = uset_getItemCount(set) > count;
        uset_close(set);
        if (has_strings)
            unsupported("properties of strings");
        return result;
    }

    unsigned hex_value(char32_t c) const {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        // Called only after is_ascii_hex_digit, so any other input here is an uppercase A-F.
        return c - 'A' + 10;
    }

    char32_t fixed_hex(std::size_t digits) {
        char32_t value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char32_t c = take();
            if (!is_ascii_hex_digit(c))
                invalid("invalid escape");
            value = value * 16 + hex_value(c);
        }
        return value;
    }

    char32_t unicode_escape() {
        // The braced form takes any number of hex digits and checks the value after each one, so
        // leading zeros are allowed and overflow cannot occur.
        if (peek() == '{') {
            ++pos_;
            char32_t value = 0;
            std::size_t digits = 0;
            while (!at_end() && peek() != '}') {
                const char32_t c = take();
                if (!is_ascii_hex_digit(c))
                    invalid("invalid unicode escape");
                value = value * 16 + hex_value(c);
                if (value > kMaxCodePoint)
                    invalid("unicode escape out of range");
                ++digits;
            }
            expect('}', "invalid unicode escape");
            if (digits == 0)
                invalid("invalid unicode escape");
            return value;
        }
        const char32_t lead = fixed_hex(4);
        if (lead >= 0xD800 && lead <= 0xDBFF && looking_at(U"\\u")) {
            const std::size_t saved = pos_;
            pos_ += 2;
            bool ok = true;
            char32_t trail = 0;
            for (int i = 0; i < 4; ++i) {
                if (!is_ascii_hex_digit(peek())) {
                    ok = false;
                    break;
                }
                trail = trail * 16 + hex_value(take());
            }
            if (ok && trail >= 0xDC00 && trail <= 0xDFFF) {
                return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
            }
            // When no valid trail follows, the reader rewinds, the second escape is read on its
            // own later, and the lone lead surrogate is returned.
            pos_ = saved;
        }
        return lead;
    }

    // One escaped code point after '\'. Inside a class a few more
    // punctuators may be escaped.
    char32_t character_escape(bool in_class) {
        const char32_t c = take();
        switch (c) {
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'v':
                return '\v';
            case 'c': {
                const char32_t letter = take();
                if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) {
                    invalid("invalid control escape");
                }
                // Upper and lower case give the same control code: 'J' is 0x4A and 0x4A % 32 = 10,
                // a line feed.
                return letter % 32;
            }
            case '0':
                // "\0" followed by a digit is rejected, so "\01" is never read as an octal escape.
                if (is_ascii_digit(peek()))
                    invalid("invalid decimal escape");
                return 0;
            case 'x':
                return fixed_hex(2);
            case 'u':
                return unicode_escape();
            default:
                break;
        }
        // Identity escapes are limited to syntax characters and '/', so "\a" is invalid.
        if (is_syntax_character(c) || c == '/')
            return c;
        if (in_class && is_class_reserved_punctuator(c))
            return c;
        // Inside a class "\b" is a backspace; outside it term has already treated it as a word
        // boundary.
        if (in_class && c == 'b')
            return '\b';
        invalid("invalid escape");
    }

    // Groups and classes nest by recursion: bound it so that hostile input
    // cannot exhaust the stack.
    void enter_nesting() {
        if (++depth_ > kMaxNesting)
            unsupported("groups or classes nested too deeply");
    }

    // After '[': the class up to and including ']'.
    CodePointSet class_contents() {
        enter_nesting();
        CodePointSet set = class_contents_unbounded();
        --depth_;
        return set;
    }

    CodePointSet class_contents_unbounded() {
        // The '^' applies to the whole expression, whose complement is taken only after the
        // closing ']'.
        const bool negated = !at_end() && peek() == '^';
        if (negated)
            ++pos_;
        CodePointSet set = class_set_expression();
        expect(']', "unterminated character class");
        return negated ? set.complement() : set;
    }

    CodePointSet class_set_expression() {
        // "[]" is an empty set, and through the negation above "[^]" is every code point.
        if (!at_end() && peek() == ']')
            return {};
        std::optional<char32_t> character;
        CodePointSet item = class_operand(character);
        // After the first operand, "&&" or "--" switches to a chain of that one operator, which
        // may not mix with ranges or unions.
        if (looking_at(U"&&"))
            return class_operation(item, true);
        if (looking_at(U"--"))
            return class_operation(item, false);
        // A union of ranges and operands.
        CodePointSet result;
        while (true) {
            // A single character followed by one '-' starts a range whose high end must also be a
            // single character. "[a-z0]" gives 0x61-0x7A plus '0'; "[a-\d]" fails.
            if (character && peek() == '-' && peek(1) != '-') {
                ++pos_;
                std::optional<char32_t> high;
                // Only the high character matters here; the set that class_operand returns is
                // dropped.
                class_operand(high);
                if (!high)
                    invalid("invalid character class range");
                if (*character > *high)
                    invalid("character class range out of order");
                item = CodePointSet::range(*character, *high);
            }
            result.add(item);
            // Tested before peek, because peek returns 0 at the end.
            if (at_end())
                invalid("unterminated character class");
            if (peek() == ']')
                return result;
            if (looking_at(U"&&") || looking_at(U"--"))
                invalid("mixed character class operators");
            item = class_operand(character);
        }
    }

    CodePointSet class_operation(CodePointSet accumulated, bool intersection) {
        const std::u32string_view op = intersection ? U"&&" : U"--";
        while (looking_at(op)) {
            pos_ += 2;
            // "&&&" is rejected instead of being read as "&&" followed by '&'.
            if (intersection && peek() == '&')
                invalid("invalid class intersection");
            std::optional<char32_t> unused;
            CodePointSet operand = class_operand(unused);
            accumulated =
                intersection ? accumulated.intersect(operand) : accumulated.subtract(operand);
        }
        // Once a chain has started, only ']' may end it; an operand without the operator, or the
        // other operator, is rejected.
        if (peek() != ']')
            invalid("mixed character class operators");
        return accumulated;
    }

    // One class operand: a nested class, a class escape or one character
    // (which `character` then holds, as it may start a range).
    CodePointSet class_operand(std::optional<char32_t>& character) {
        // Cleared first, so the caller's character is set only for single-character operands that
        // can start a range.
        character.reset();
        const char32_t c = take();
        // A nested class recurses through class_contents and so counts toward the nesting limit.
        if (c == '[')
            return class_contents();
        if (c == '\\') {
            if (peek() == 'q')
                unsupported("string alternatives in character classes");
            if (auto set = class_escape())
                return *set;
            character = character_escape(true);
            return CodePointSet::of(*character);
        }
        // A doubled reserved punctuator such as "!!" is rejected.
        if (is_class_reserved_double(c) && peek() == c)
            invalid("reserved double punctuator in class");
        // '[' and '\' were handled above, so this catches the rest, including an unescaped '-':
        // "[-a]" fails.
        if (is_class_syntax_character(c))
            invalid("unescaped syntax character in class");
        character = c;
        return CodePointSet::of(c);
    }
};

}  // namespace

// Runs one Translator per call and turns any Failure it throws into the unexpected value.
std::expected<std::string, RegexpError> translate_ecmascript_regexp(std::string_view source) {
    try {
        return Translator(source).run();
    } catch (const Failure& failure) {
        return std::unexpected(failure.error);
    }
}

}  // namespace corvella_shell::url::pattern
