#include "platform/automation/script_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "automation_test_support.h"
#include "platform/automation/script_runner.h"
#include "platform/engine/engine.h"

namespace engine {
namespace {

// One line of each command, written as an author would. A new row without a line here fails
// below, so that every command is read, run and described at least once.
const std::map<std::string, std::string> kSampleLines = {
    {"dt", "dt 0.02"},
    {"frames", "frames 2"},
    {"wait", "wait 0.05"},
    {"scene", "scene Nowhere"},
    {"until-scene", "until-scene Nowhere 0.1"},
    {"until", "until Nope.panel 0.1"},
    {"press", "press Nope.Go 1"},
    {"call", "call Nope.Go"},
    {"key", "key back"},
    {"net", "net off"},
    {"quality", "quality auto"},
    {"app", "app pause"},
    {"ads", "ads close"},
    {"consent", "consent answer agree"},
    {"date", "date 2024-02-29"},
    {"store", "store coins = 3"},
    {"expect store", "expect store coins = 3"},
    {"expect nostore", "expect nostore gems"},
    {"expect active", "expect active Nope.panel"},
    {"expect inactive", "expect inactive Nope.panel"},
    {"expect text", "expect text Nope.label = \"x\""},
    {"expect value", "expect value Nope.total = 1"},
    {"expect timescale", "expect timescale 1"},
    {"expect volume", "expect volume 1"},
    {"expect quality", "expect quality 2"},
    {"expect scene", "expect scene t"},
    {"expect event", "expect event level_start"},
    {"expect log", "expect log \"never\""},
    {"print", "print Nope.total"},
    {"print store", "print store coins"},
    {"drive", "drive gas 1 0.05"},
    {"teleport", "teleport Goal"},
    {"screenshot", "screenshot shot.png"},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The table is the only place a command is defined, so a row missing any part would only show
// when a script first uses it. Every row is therefore read from its sample line, run on a bare
// game, and asked what it expects: a failure must come from the command itself, never from a
// missing part or a stray exception.
TEST(ScriptCommandTable, EveryCommandInTheHelpReadsRunsAndSaysWhatItExpects) {
    automation_test::TempDir data;
    Engine engine{Engine::Options{data.path(), {}, 0, true}};
    engine.CreateEmptyScene("t");
    std::ostringstream out;
    ScriptRunner runner{engine, out};

    const auto table = ScriptCommandTable();
    const std::vector<std::string> help = Lines(ScriptCommandHelp());
    ASSERT_EQ(help.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const ScriptCommandRow& row = table[i];
        SCOPED_TRACE(row.words);
        EXPECT_EQ(help[i].rfind("  " + std::string(row.usage), 0), 0u) << help[i];
        EXPECT_NE(help[i].find(row.summary), std::string::npos) << help[i];
        ASSERT_TRUE(row.read && row.perform);

        const auto sample = kSampleLines.find(row.words);
        ASSERT_NE(sample, kSampleLines.end()) << "no sample line for this command";
        const Script script = ParseScript(sample->second + "\n", "t.txt");
        ASSERT_TRUE(script.errors.empty()) << script.errors[0].message;
        ASSERT_EQ(script.commands.size(), 1u);
        const ScriptCommand& command = script.commands[0];
        EXPECT_EQ(command.row, &row);
        EXPECT_EQ(command.kind, row.kind);
        EXPECT_FALSE(ExpectationOf(command).empty());

        if (const auto failure = runner.Execute(command)) {
            EXPECT_NE(failure->expected, "the command to run") << failure->found;
        }
    }
    EXPECT_EQ(kSampleLines.size(), table.size()) << "a sample line names no command";
}

// When a path cannot be resolved the runner can only say what the command wanted; commands
// without a wording of their own fall back to the path they read.
TEST(ScriptCommandTable, ExpectationsNameWhatTheLineWanted) {
    struct Case {
        const char* line;
        const char* expected;
    };
    for (const Case& c : {
             Case{"until A.b 2.5", "A.b active within 2.5 s"},
             Case{"expect active A.b", "A.b active"},
             Case{"expect inactive A.b", "A.b inactive"},
             Case{"expect text A.b = \"x*\"", "the text of A.b to match \"x*\""},
             Case{"expect value A.b = 1.5f", "A.b = 1.5f"},
             Case{"print A.b", "a value at A.b"},
         }) {
        SCOPED_TRACE(c.line);
        const Script script = ParseScript(std::string(c.line) + "\n", "t.txt");
        ASSERT_EQ(script.commands.size(), 1u);
        EXPECT_EQ(ExpectationOf(script.commands[0]), c.expected);
    }
}

}  // namespace
}  // namespace engine
