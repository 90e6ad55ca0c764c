/*
 * Turns script text into commands, line by line. Each line is split into tokens, matched against
 * the rows of the command table by its leading words, and handed to the row's reader, after which
 * no token may be left over. A refusal becomes an error entry for that line and parsing goes on,
 * so one pass gathers the errors of the whole script, at most one per line. The help text is built
 * from the same table.
 */
#include "platform/automation/script_parser.h"

#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/automation/script_commands.h"
#include "platform/automation/script_operands.h"

namespace engine {

namespace {

using Tokens = std::vector<ScriptToken>;

[[noreturn]] void Bad(const std::string& message) {
    BadScriptLine(message);
}

std::vector<std::string_view> SplitWords(std::string_view words) {
    std::vector<std::string_view> out;
    while (!words.empty()) {
        const size_t space = words.find(' ');
        out.push_back(words.substr(0, space));
        if (space == std::string_view::npos) break;
        words.remove_prefix(space + 1);
    }
    return out;
}

// Returns how many tokens name the command, or 0 for no match. A quoted token never counts as a
// command word, so quoting keeps it an operand.
size_t MatchedWords(const ScriptCommandRow& entry, const Tokens& tokens) {
    const auto words = SplitWords(entry.words);
    if (tokens.size() < words.size()) return 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (tokens[i].quoted || tokens[i].text != words[i]) return 0;
    return words.size();
}

std::string KnownExpectations() {
    std::string list;
    for (const ScriptCommandRow& entry : ScriptCommandTable()) {
        std::string_view words = entry.words;
        if (!words.starts_with("expect ")) continue;
        if (!list.empty()) list += ", ";
        // Drops the seven characters of "expect ", so "expect store" is listed as "store".
        list += words.substr(7);
    }
    return list;
}

// The tokens of a line and where its comment starts (or the line's length).
Tokens Tokenize(const std::string& line, size_t& end) {
    Tokens tokens;
    size_t i = 0;
    end = line.size();
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            end = i;
            break;
        } else if (c == '=') {
            tokens.push_back({"=", false});
            ++i;
        } else if (c == '"') {
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            if (j >= line.size()) Bad("a string is not closed (a \" is missing)");
            const std::string literal = line.substr(i, j - i + 1);
            nlohmann::json parsed;
            try {
                // The literal keeps its quotes, so it is a complete JSON string and the JSON
                // parser does the unescaping.
                parsed = nlohmann::json::parse(literal);
            } catch (const nlohmann::json::exception&) {
                Bad("the string " + literal +
                    " has a bad escape (\\\" \\\\ \\n \\t \\uXXXX are known)");
            }
            tokens.push_back({parsed.get<std::string>(), true});
            i = j + 1;
        } else {
            // The first character is known to be none of the separators, so the word has at least
            // one character and the outer loop always moves on.
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '=' &&
                   line[j] != '"')
                ++j;
            tokens.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return tokens;
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return std::string(s);
}

}  // namespace

std::vector<ScriptToken> TokenizeScriptLine(const std::string& line) {
    size_t end = 0;
    return Tokenize(line, end);
}

Script ParseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline leaves the '\r' of a Windows line ending, which would otherwise stick to the
        // last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark can only open the text; left in place it would be part of the
        // first word, and no command would match.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        // Declared outside the try block so that the handler can tell whether a command was
        // recognised before the error.
        const ScriptCommandRow* entry = nullptr;
        try {
            size_t end = 0;
            const Tokens tokens = Tokenize(line, end);
            // Blank lines and lines with only a comment are skipped but still counted, so later
            // errors carry the right number.
            if (tokens.empty()) continue;
            size_t words = 0;
            for (const ScriptCommandRow& candidate : ScriptCommandTable()) {
                const size_t n = MatchedWords(candidate, tokens);
                // The row with the most matching words wins, wherever it stands in the table:
                // `print store coins` matches `print` with 1 word and `print store` with 2, so the
                // latter reads it.
                if (n > words) {
                    words = n;
                    entry = &candidate;
                }
            }
            if (!entry) {
                if (!tokens[0].quoted && tokens[0].text == "expect")
                    Bad(tokens.size() < 2 ? "expect what? (" + KnownExpectations() + ")"
                                          : "unknown expectation '" + ShownToken(tokens[1]) +
                                                "' (known: " + KnownExpectations() + ")");
                Bad("unknown command '" + ShownToken(tokens[0]) + "'");
            }
            ScriptCommand command;
            command.kind = entry->kind;
            command.row = entry;
            command.line = number;
            // The source is the line up to its comment; `end` is used because a '#' inside a
            // string or word does not start one.
            command.source = Trimmed(std::string_view(line).substr(0, end));
            ScriptOperands operands(tokens, words);
            entry->read(operands, command);
            // Without this, extra words after a complete command would be silently ignored. The
            // command is added only after it passes.
            operands.End();
            script.commands.push_back(std::move(command));
        } catch (const std::invalid_argument& e) {
            std::string message = e.what();
            // The usage is added only when a command was recognised; a string left open, for
            // instance, fails before any row is chosen.
            if (entry) message += " (usage: " + std::string(entry->usage) + ")";
            script.errors.push_back({number, std::move(message)});
        }
    }
    return script;
}

std::string ScriptCommandHelp() {
    std::string help;
    for (const ScriptCommandRow& entry : ScriptCommandTable()) {
        std::string usage = entry.usage;
        // Short usages are padded so that summaries line up; one of 40 characters or more gets a
        // single space, so it never runs into its summary.
        if (usage.size() < 40)
            usage.resize(40, ' ');
        else
            usage += ' ';
        help += "  " + usage + entry.summary + "\n";
    }
    return help;
}

}  // namespace engine
