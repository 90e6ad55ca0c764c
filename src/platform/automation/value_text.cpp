/*
 * Turns the words of a script line into typed values, then compares them with live field nodes and
 * stored values or renders nodes as text. Parsing picks a kind for each literal, and that kind
 * decides which comparison applies later and whether the store accepts the value. Malformed
 * literals and values the store cannot hold throw std::invalid_argument. Printing and matching are
 * tied together: the unquoted text of a node is also what string literals are compared with, so a
 * change to how a node prints changes which scripts pass. No mutable state is kept between calls.
 */
#include "platform/automation/value_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "platform/assets/registry.h"

namespace engine {

namespace {

// Relative above magnitude 1 and absolute below it, see NearlyEqual.
constexpr double kTolerance = 1e-4;

// Succeeds only when the whole text is one finite number. The plus sign is dropped first because
// std::from_chars does not accept one.
bool ParseDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check refuses trailing characters such as "1.5x"; isfinite refuses "inf" and "nan",
    // which from_chars reads as numbers.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// An optional sign and then digits only, so a lone "-" is no integer and "1e3" is left to the
// floating-point path.
bool LooksLikeInteger(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bare word as a number: 42 (Int), 1.5f or 2f (Float), 1.5 or 1e-3 (Number).
bool ParseNumberToken(std::string_view s, ScriptValue& out) {
    // Integers go first: ParseDouble would accept "42" too and lose its kind. `out` is written
    // only on success, so a caller can pass its own half-filled value.
    if (LooksLikeInteger(s)) {
        std::string_view digits = s.front() == '+' ? s.substr(1) : s;
        long long value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Throws instead of falling through to the double path, where a huge integer would
        // silently be rounded and change its kind to Number.
        if (ec == std::errc::result_out_of_range)
            throw std::invalid_argument("the number " + std::string(s) + " is out of range");
        if (ec != std::errc() || end != digits.data() + digits.size()) return false;
        out.kind = ScriptValue::Kind::Int;
        out.integer = value;
        out.number = static_cast<double>(value);
        return true;
    }
    // The length check keeps a bare "f" from being read as a suffix with no number. "2f" arrives
    // here because the trailing letter fails the integer test.
    if (s.size() > 1 && (s.back() == 'f' || s.back() == 'F')) {
        double value = 0;
        if (!ParseDouble(s.substr(0, s.size() - 1), value)) return false;
        out.kind = ScriptValue::Kind::Float;
        out.number = value;
        return true;
    }
    double value = 0;
    if (!ParseDouble(s, value)) return false;
    out.kind = ScriptValue::Kind::Number;
    out.number = value;
    return true;
}

// Rebuilds the literal for messages. Quoted tokens are escaped again through JSON, so the text "5"
// and the number 5 stay distinguishable.
std::string Join(const std::vector<ScriptToken>& tokens) {
    std::string text;
    for (const ScriptToken& t : tokens) {
        if (!text.empty()) text += ' ';
        text += t.quoted ? nlohmann::json(t.text).dump() : t.text;
    }
    return text;
}

// A list of two or more numbers: how a vector is written, with or without quotes.
std::optional<std::vector<double>> NumbersIn(std::string_view text) {
    std::vector<double> numbers;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i == text.size()) break;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        ScriptValue v;
        if (!ParseNumberToken(text.substr(i, j - i), v)) return std::nullopt;
        numbers.push_back(v.number);
        i = j;
    }
    // A single number is not a vector: "1 2 3" gives three numbers, "5" gives nullopt. Only spaces
    // separate, so a tab stays in its word and makes that word fail.
    if (numbers.size() < 2) return std::nullopt;
    return numbers;
}

// Two integers must agree exactly, since the tolerance grows with magnitude: 1000000 and 1000001
// would pass as nearly equal. As soon as one side is floating point, the tolerance applies.
bool NumbersEqual(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number_integer() && b.is_number_integer()) return a == b;
    return NearlyEqual(a.get<double>(), b.get<double>());
}

// Walks both values in step so that the number tolerance also reaches numbers nested in arrays and
// objects, where the library's own == would compare them exactly.
bool JsonEqual(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return NumbersEqual(a, b);
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!JsonEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of `a` in `b` proves that the key sets are the same,
        // so `b` needs no second pass.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !JsonEqual(it.value(), *other)) return false;
        }
        return true;
    }
    return a == b;
}

// An empty array does not count, because all_of holds for no elements; JsonText would then print
// it as an empty string instead of "[]".
bool IsNumberList(const nlohmann::json& v) {
    return v.is_array() && !v.empty() &&
           std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_number(); });
}

bool VectorMatches(const std::vector<double>& expected, const nlohmann::json& found) {
    if (!IsNumberList(found) || found.size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (!NearlyEqual(expected[i], found[i].get<double>())) return false;
    return true;
}

std::string JsonText(const nlohmann::json& v, bool quote) {
    if (v.is_null()) return "none";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Must precede the general number case, which is also true for integers: going through double
    // would round those beyond 2^53.
    if (v.is_number_integer()) return v.dump();
    if (v.is_number()) return FormatNumber(v.get<double>());
    if (v.is_string()) return quote ? v.dump() : v.get<std::string>();
    if (IsNumberList(v)) {
        std::string text;
        for (const auto& x : v) {
            if (!text.empty()) text += ' ';
            text += JsonText(x, quote);
        }
        return text;
    }
    return v.dump();
}

// Shared by DisplayNode and DescribeNode; `quote` is passed down through lists so that nested
// items follow the same style.
std::string NodeText(const FieldNode& node, bool quote) {
    switch (node.kind) {
        case FieldNode::Kind::Value:
            return JsonText(node.value, quote);
        case FieldNode::Kind::Object: {
            const GameObject* object = node.object.get();
            if (!object) return "none";
            // A Text component's content wins over the object's name. Only objects without one
            // show as a name, or as "object " and the path in messages.
            if (auto text = TextOf(node)) return quote ? nlohmann::json(*text).dump() : *text;
            return quote ? "object " + object->Path() : object->name();
        }
        case FieldNode::Kind::List: {
            std::string text = "[";
            for (size_t i = 0; i < node.items.size(); ++i) {
                if (i) text += ", ";
                text += NodeText(node.items[i], quote);
            }
            return text + "]";
        }
    }
    return "?";
}

}  // namespace

// One token may be of any kind, while several must all be bare numbers. The kinds of a vector's
// parts are dropped: 1 2f 3 becomes the doubles 1, 2, 3.
ScriptValue ParseScriptValue(const std::vector<ScriptToken>& tokens) {
    if (tokens.empty()) throw std::invalid_argument("a value is missing");
    ScriptValue v;
    v.written = Join(tokens);
    if (tokens.size() > 1) {
        for (const ScriptToken& t : tokens) {
            ScriptValue part;
            if (t.quoted || !ParseNumberToken(t.text, part))
                throw std::invalid_argument("'" + v.written +
                                            "' is not one value (a vector is numbers separated "
                                            "by spaces, like 1 2 3)");
            v.vector.push_back(part.number);
        }
        v.kind = ScriptValue::Kind::Vector;
        return v;
    }
    const ScriptToken& t = tokens.front();
    // Tested before the keywords, so that a quoted "true", "none" or "42" stays a string.
    if (t.quoted) {
        v.kind = ScriptValue::Kind::String;
        v.text = t.text;
    } else if (t.text == "true" || t.text == "false") {
        v.kind = ScriptValue::Kind::Bool;
        v.boolean = t.text == "true";
    } else if (t.text == "none") {
        v.kind = ScriptValue::Kind::None;
    } else if (t.text.size() > 1 && t.text.front() == '@') {
        v.kind = ScriptValue::Kind::Path;
        v.text = t.text.substr(1);
    } else if (!ParseNumberToken(t.text, v)) {
        throw std::invalid_argument("'" + t.text +
                                    "' is not a value: write 42, 1.5f, 1.5, \"text\", true, "
                                    "false, none, @PATH or a vector like 1 2 3");
    }
    return v;
}

// Int is limited to the range of the stored int, so 2147483648 is refused. Number is refused
// because nothing in it says which stored type is meant.
bool IsStoreLiteral(const ScriptValue& value) {
    switch (value.kind) {
        case ScriptValue::Kind::Int:
            return value.integer >= INT_MIN && value.integer <= INT_MAX;
        case ScriptValue::Kind::Float:
        case ScriptValue::Kind::String:
            return true;
        default:
            return false;
    }
}

StoreValue ToStoreValue(const ScriptValue& value) {
    // Everything not storable leaves here with a message fitted to its kind; the switch below
    // therefore sees only Int, Float and String, and its default case means String.
    if (!IsStoreLiteral(value)) {
        if (value.kind == ScriptValue::Kind::Int)
            throw std::invalid_argument(value.written + " does not fit a stored integer");
        if (value.kind == ScriptValue::Kind::Number)
            throw std::invalid_argument("the store needs to know the type: write " + value.written +
                                        "f for a float");
        throw std::invalid_argument(
            "the store holds integers (42), floats (1.5f) and strings "
            "(\"text\"), not " +
            value.written);
    }
    switch (value.kind) {
        case ScriptValue::Kind::Int:
            return static_cast<int>(value.integer);
        case ScriptValue::Kind::Float:
            return static_cast<float>(value.number);
        default:
            return value.text;
    }
}

bool NearlyEqual(double a, double b) {
    const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= kTolerance * scale;
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy with one backtrack point: the last star seen takes one more character each retry.
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first matches nothing; `resume` marks where the text after its run begins.
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Example: "a*c" on "abcc". The star first stands for "", then "b" lets the first c
            // match; text is left over, so it grows to "bc" and the last c completes the match.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The pattern has to cover the whole text; leftover stars were skipped above because they
    // match nothing.
    return p == pattern.size();
}

std::optional<std::string> TextOf(const FieldNode& node) {
    if (node.kind != FieldNode::Kind::Object) return std::nullopt;
    const Component* component = node.component.get();
    if (!component) return std::nullopt;
    const TypeDescriptor* textType = TypeRegistry::Global().Find("Text");
    // The type check has to come before the field is read, as the descriptor's field applies only
    // to instances of its type.
    if (!textType || !textType->IsInstance(*component)) return std::nullopt;
    const FieldInfo* field = textType->FindField("text");
    if (!field) return std::nullopt;
    const FieldNode value = field->Get(component);
    if (!value.value.is_string()) return std::nullopt;
    return value.value.get<std::string>();
}

std::string FormatNumber(double value) {
    char text[64];
    const float narrow = static_cast<float>(value);
    std::to_chars_result result;
    // A double that is exactly a float prints with float precision: 0.1f widened is
    // 0.10000000149011612 but shows as "0.1". Other values keep the digits a double needs.
    if (std::isfinite(value) && static_cast<double>(narrow) == value)
        result = std::to_chars(text, text + sizeof text, narrow);
    else
        result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string DisplayNode(const FieldNode& node) {
    return NodeText(node, false);
}
std::string DescribeNode(const FieldNode& node) {
    return NodeText(node, true);
}

// The literal's kind selects the rule, and a node of an unsuitable kind is a mismatch, not an
// error. Int is exact against an integer field but uses the tolerance against a floating-point
// one, so 42 matches 42.00001.
bool ValueMatches(const ScriptValue& expected, const FieldNode& found) {
    const bool isValue = found.kind == FieldNode::Kind::Value;
    const nlohmann::json& v = found.value;
    switch (expected.kind) {
        case ScriptValue::Kind::Int:
        case ScriptValue::Kind::Float:
        case ScriptValue::Kind::Number:
            if (!isValue || !v.is_number()) return false;
            if (expected.kind == ScriptValue::Kind::Int && v.is_number_integer())
                return v.get<long long>() == expected.integer;
            return NearlyEqual(expected.number, v.get<double>());
        case ScriptValue::Kind::Bool:
            return isValue && v.is_boolean() && v.get<bool>() == expected.boolean;
        case ScriptValue::Kind::None:
            return (found.kind == FieldNode::Kind::Object && !found.object) ||
                   (isValue && v.is_null());
        case ScriptValue::Kind::Vector:
            return isValue && VectorMatches(expected.vector, v);
        case ScriptValue::Kind::String:
            if (isValue && v.is_string()) return v.get<std::string>() == expected.text;
            // A quoted "1 2 3" matches a vector field just as the bare form does.
            if (isValue && IsNumberList(v)) {
                auto numbers = NumbersIn(expected.text);
                return numbers && VectorMatches(*numbers, v);
            }
            // An empty reference displays as "none"; without this line the string "none" would
            // match it, which is left to the unquoted keyword.
            if (found.kind == FieldNode::Kind::Object && !found.object) return false;
            return !isValue && DisplayNode(found) == expected.text;
        case ScriptValue::Kind::Path:
            return false;  // resolved by the caller
    }
    return false;
}

// Objects compare by identity, not by label, so two objects with the same name differ, while two
// empty references are equal.
bool NodesEqual(const FieldNode& a, const FieldNode& b) {
    using Kind = FieldNode::Kind;
    if (a.kind == Kind::Object && b.kind == Kind::Object) return a.object.get() == b.object.get();
    if (a.kind == Kind::Value && b.kind == Kind::Value) return JsonEqual(a.value, b.value);
    if (a.kind == Kind::List && b.kind == Kind::List) {
        if (a.items.size() != b.items.size()) return false;
        for (size_t i = 0; i < a.items.size(); ++i)
            if (!NodesEqual(a.items[i], b.items[i])) return false;
        return true;
    }
    // A label against a string field: compare what each shows.
    const FieldNode& object = a.kind == Kind::Object ? a : b;
    // Sorts the pair into roles so that the argument order does not matter. Pairs that are not one
    // object and one value fail both tests below and end as unequal.
    const FieldNode& value = a.kind == Kind::Value ? a : b;
    if (object.kind == Kind::Object && value.kind == Kind::Value && value.value.is_string())
        return object.object && DisplayNode(object) == value.value.get<std::string>();
    if (object.kind == Kind::Object && value.kind == Kind::Value && value.value.is_null())
        return !object.object;
    return false;
}

// A Number such as 1.5 matches nothing here, since it names no stored type. An Int literal is
// compared in long long, so one beyond the int range simply does not match.
bool StoreMatches(const ScriptValue& expected, const StoreValue& found) {
    switch (expected.kind) {
        case ScriptValue::Kind::Int:
            return std::holds_alternative<int>(found) && std::get<int>(found) == expected.integer;
        case ScriptValue::Kind::Float:
            return std::holds_alternative<float>(found) &&
                   NearlyEqual(std::get<float>(found), expected.number);
        case ScriptValue::Kind::String:
            return std::holds_alternative<std::string>(found) &&
                   std::get<std::string>(found) == expected.text;
        default:
            return false;
    }
}

}  // namespace engine
