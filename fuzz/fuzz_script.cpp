// Scenario scripts: the whole file read and checked as --script reads it (nothing runs), then
// each line once more through the word, value and path readers on their own, which the script
// reader only reaches for the operands a command takes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/automation/script_parser.h"

namespace {

void ReadValue(const std::vector<engine::ScriptToken>& tokens) {
    try {
        const engine::ScriptValue value = engine::ParseScriptValue(tokens);
        if (value.isNumeric()) engine::FormatNumber(value.number);
        if (engine::IsStoreLiteral(value)) engine::FormatStoreValue(engine::ToStoreValue(value));
    } catch (const std::invalid_argument&) {
    }
}

void ReadLine(const std::string& line) {
    std::vector<engine::ScriptToken> tokens;
    try {
        tokens = engine::TokenizeScriptLine(line);
    } catch (const std::invalid_argument&) {
        return;
    }
    ReadValue(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        try {
            engine::ParsePath(tokens[i].text);
        } catch (const std::invalid_argument&) {
        }
        if (tokens[i].text == "=")
            ReadValue({tokens.begin() + static_cast<long>(i) + 1, tokens.end()});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::AsText(data, size));
    const engine::Script script = engine::ParseScript(text, "fuzz.txt");
    for (const engine::ScriptSyntaxError& error : script.errors)
        if (error.message.empty()) fuzz::Broken("a syntax error without a message");

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) ReadLine(line);
    return 0;
}
