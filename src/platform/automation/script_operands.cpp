/*
 * Reads a command's operands from left to right, turning tokens into words, names, numbers and
 * paths. The readers that take one token go through Next, which moves the shared position forward,
 * so the order of the calls is the order on the line. Any mismatch throws std::invalid_argument
 * through BadScriptLine, which ParseScript catches.
 */
#include "platform/automation/script_operands.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/automation/script_parser.h"

namespace engine {

void BadScriptLine(const std::string& message) {
    throw std::invalid_argument(message);
}

bool IsScriptIdentifier(std::string_view s) {
    // The cast to unsigned char is needed because isalpha and isalnum are undefined for negative
    // values, which bytes of UTF-8 text can be.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string ShownToken(const ScriptToken& t) {
    return t.quoted ? nlohmann::json(t.text).dump() : t.text;
}

const ScriptToken& ScriptOperands::Next(const std::string& what) {
    if (AtEnd()) BadScriptLine(what + " is missing");
    return tokens_[i_++];
}

std::string ScriptOperands::Word(const std::string& what) {
    const ScriptToken& t = Next(what);
    if (t.quoted) BadScriptLine("expected " + what + " without quotes, found " + ShownToken(t));
    return t.text;
}

std::string ScriptOperands::Name(const std::string& what) {
    const ScriptToken& t = Next(what);
    // Catches `store = 5`, where the key was left out; a quoted "=" is still a valid name.
    if (!t.quoted && t.text == "=") BadScriptLine(what + " is missing before '='");
    if (t.text.empty()) BadScriptLine(what + " is empty");
    return t.text;
}

std::string ScriptOperands::Quoted(const std::string& what) {
    const ScriptToken& t = Next(what);
    if (!t.quoted) BadScriptLine("expected " + what + " in quotes, found " + t.text);
    return t.text;
}

double ScriptOperands::Number(const std::string& what) {
    const ScriptToken& t = Next(what);
    ScriptValue v;
    try {
        // A quoted "5" is text, not a number, so it is not even parsed. The value parser's own
        // complaint is dropped, and the check below names the operand that was wanted.
        if (!t.quoted) v = ParseScriptValue({t});
    } catch (const std::invalid_argument&) {
    }
    if (t.quoted || !v.isNumeric())
        BadScriptLine("expected " + what + " (a number), found " + ShownToken(t));
    // NaN would slip through the range checks of the callers, as every comparison with it is
    // false.
    if (!std::isfinite(v.number)) BadScriptLine(what + " must be a finite number, not " + t.text);
    return v.number;
}

double ScriptOperands::NonNegative(const std::string& what) {
    const double n = Number(what);
    if (n < 0) BadScriptLine(what + " cannot be negative");
    return n;
}

double ScriptOperands::Duration(const std::string& what) {
    const double n = NonNegative(what);
    if (n > kLongestScriptSeconds)
        BadScriptLine(what + " must be at most " + FormatNumber(kLongestScriptSeconds) +
                      " (a day), not " + FormatNumber(n));
    return n;
}

ScriptPath ScriptOperands::Path() {
    const std::string text = Word("a path (Type.field...)");
    return ParsePath(text);
}

void ScriptOperands::Equals() {
    const ScriptToken& t = Next("'='");
    if (t.quoted || t.text != "=") BadScriptLine("expected '=', found " + ShownToken(t));
}

std::vector<ScriptToken> ScriptOperands::Rest() {
    std::vector<ScriptToken> rest(tokens_.begin() + static_cast<std::ptrdiff_t>(i_), tokens_.end());
    // Moves to the end so that End then passes; an empty result is left for the caller to judge.
    i_ = tokens_.size();
    return rest;
}

void ScriptOperands::End() {
    if (!AtEnd())
        BadScriptLine("unexpected " + ShownToken(tokens_[i_]) + " at the end of the line");
}

}  // namespace engine
