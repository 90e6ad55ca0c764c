#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/path_resolver.h"
#include "platform/automation/value_text.h"

namespace engine {

// Why a line cannot be read. The parser adds the line's number and the command's usage.
[[noreturn]] void BadScriptLine(const std::string& message);

bool IsScriptIdentifier(std::string_view s);

// A token as the author wrote it, quotes and escapes included, for messages.
std::string ShownToken(const ScriptToken& token);

// The operands after a command's words, read left to right. Each reader names what it wanted,
// so that a malformed line says what was missing rather than where.
class ScriptOperands {
  public:
    ScriptOperands(const std::vector<ScriptToken>& tokens, size_t first)
        : tokens_(tokens), i_(first) {}

    bool AtEnd() const { return i_ >= tokens_.size(); }

    const ScriptToken& Next(const std::string& what);
    std::string Word(const std::string& what);
    // A name may be quoted when it has spaces ("Level 1") or would read as something else.
    std::string Name(const std::string& what);
    std::string Quoted(const std::string& what);
    double Number(const std::string& what);
    double NonNegative(const std::string& what);
    // A duration of real time, which becomes a count of frames: a day at most, so that the
    // count stays in range and a typo cannot make a script wait for ever.
    double Duration(const std::string& what);
    ScriptPath Path();
    void Equals();
    std::vector<ScriptToken> Rest();
    void End();

  private:
    const std::vector<ScriptToken>& tokens_;
    size_t i_;
};

}  // namespace engine
