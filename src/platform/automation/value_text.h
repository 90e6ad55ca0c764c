#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflection/field_node.h"
#include "platform/store/progress_store.h"

namespace engine {

// A value as a scenario script writes it:
//   42 (integer)  1.5f (float)  1.5 (number)  "text"  true  false  none  @PATH  1 2 3 (vector)
struct ScriptValue {
    enum class Kind { Int, Float, Number, String, Bool, None, Vector, Path };

    Kind kind = Kind::None;
    long long integer = 0;
    double number = 0.0;  // Int, Float and Number all carry it
    bool boolean = false;
    std::string text;  // String: the unescaped text; Path: the path after '@'
    std::vector<double> vector;
    std::string written;  // as it stood in the script, for messages

    bool isNumeric() const {
        return kind == Kind::Int || kind == Kind::Float || kind == Kind::Number;
    }
};

// One word of a script line: bare, or a quoted string already unescaped (JSON escapes).
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Reads the tokens after '=' (or an operation's argument). Throws std::invalid_argument with a
// message for the script's author.
ScriptValue ParseScriptValue(const std::vector<ScriptToken>& tokens);

// The store takes only its own three kinds; anything else is refused with a message.
StoreValue ToStoreValue(const ScriptValue& value);
bool IsStoreLiteral(const ScriptValue& value);

// Numbers compare within 1e-4 of the larger magnitude, and within 1e-4 absolute near zero, so
// a float that went through arithmetic still matches the value written in a script.
bool NearlyEqual(double a, double b);

// `*` matches any run of characters (also none); everything else matches itself.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// The text of a node that holds a Text component, read through the registry; nullopt otherwise.
std::optional<std::string> TextOf(const FieldNode& node);

// The shortest text that reads back to the same number; floats print as floats ("0.1").
std::string FormatNumber(double value);

// How `print` shows a node: a Text as its text, an object as its name, an empty reference as
// "none", a vector as "x y z", a list as "[a, b]", strings as they are.
std::string DisplayNode(const FieldNode& node);
// The same for messages, with strings quoted so that spaces and empty strings show.
std::string DescribeNode(const FieldNode& node);

// Whether `found` is what `expected` says. Path values are resolved by the caller and compared
// with NodesEqual instead.
bool ValueMatches(const ScriptValue& expected, const FieldNode& found);
// Two resolved nodes: the same object, or equal values (numbers within NearlyEqual).
bool NodesEqual(const FieldNode& a, const FieldNode& b);
// A stored value against a script literal: the kinds must agree (an int is not a float).
bool StoreMatches(const ScriptValue& expected, const StoreValue& found);

}  // namespace engine
