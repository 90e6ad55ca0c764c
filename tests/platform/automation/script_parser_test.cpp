/*
 * Feeds script text to the parser and checks the commands, errors, paths and tokens that come
 * back; nothing is run. Accepted lines mostly go through ParseOne one at a time, while refused
 * lines are joined into one script so that each error can be matched to its table row by line
 * number. Error messages are compared by fragments, so the wording around a fragment is free to
 * change. Path reading, tokenizing and the help text are also tested directly, without a script
 * around them.
 */
#include "platform/automation/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Parses one line, given without its newline, as a whole script. The checks are EXPECTs, so a
// refused line marks the test as failed but does not stop it; the default command returned in that
// case keeps the caller from indexing an empty list.
ScriptCommand ParseOne(const std::string& line) {
    Script s = ParseScript(line + "\n", "t.txt");
    EXPECT_TRUE(s.errors.empty()) << line << ": " << (s.errors.empty() ? "" : s.errors[0].message);
    EXPECT_EQ(s.commands.size(), 1u) << line;
    return s.commands.empty() ? ScriptCommand{} : s.commands[0];
}

// Each result replaces the whole of c, so no field is left over from the line before. Where an
// operand lands depends on the command: a lone amount goes to number, a timeout or duration that
// follows another operand goes to seconds.
TEST(ScriptParser, EveryCommandReadsItsOperands) {
    ScriptCommand c = ParseOne("dt 0.02");
    EXPECT_EQ(c.kind, CommandKind::Dt);
    EXPECT_DOUBLE_EQ(c.number, 0.02);

    c = ParseOne("frames 30");
    EXPECT_EQ(c.kind, CommandKind::Frames);
    EXPECT_EQ(c.number, 30);

    c = ParseOne("wait 1.5");
    EXPECT_EQ(c.kind, CommandKind::Wait);
    EXPECT_EQ(c.number, 1.5);

    c = ParseOne("scene VRO_GamePlay");
    EXPECT_EQ(c.kind, CommandKind::Scene);
    EXPECT_EQ(c.name, "VRO_GamePlay");

    c = ParseOne("until-scene VRO_MainMenu 8");
    EXPECT_EQ(c.kind, CommandKind::UntilScene);
    EXPECT_EQ(c.name, "VRO_MainMenu");
    EXPECT_EQ(c.seconds, 8);

    c = ParseOne("until VRO_PlayUI.PausePanel 2.5");
    EXPECT_EQ(c.kind, CommandKind::Until);
    EXPECT_EQ(c.path.type, "VRO_PlayUI");
    // Stops the test here because the next line indexes steps[0]. The leading type is not a step,
    // so this path has just one.
    ASSERT_EQ(c.path.steps.size(), 1u);
    EXPECT_EQ(c.path.steps[0].name, "PausePanel");
    EXPECT_EQ(c.seconds, 2.5);

    c = ParseOne("press VRO_PlayUI.SelectLevel 3");
    EXPECT_EQ(c.kind, CommandKind::Press);
    EXPECT_EQ(c.name, "VRO_PlayUI");
    EXPECT_EQ(c.operation, "SelectLevel");
    EXPECT_EQ(c.argument, nlohmann::json(3));
    // The JSON library treats 3 and 3.0 as equal, so the comparison above would also accept a
    // float; this pins the integer type.
    EXPECT_TRUE(c.argument.is_number_integer());

    c = ParseOne("press VRO_PlayUI.OnPause");
    // A missing argument is JSON null, which stays distinct from 0, false or an empty string.
    EXPECT_TRUE(c.argument.is_null());

    // The parser sees "Jo \"J\"" with its backslashes. The outer quotes and the escapes are
    // removed, leaving Jo "J".
    c = ParseOne("call Garage.SetName \"Jo \\\"J\\\"\"");
    EXPECT_EQ(c.kind, CommandKind::Call);
    EXPECT_EQ(c.argument, nlohmann::json("Jo \"J\""));
    EXPECT_EQ(ParseOne("call A.B 0.5").argument, nlohmann::json(0.5));
    EXPECT_EQ(ParseOne("call A.B true").argument, nlohmann::json(true));

    EXPECT_EQ(ParseOne("key back").kind, CommandKind::KeyBack);

    c = ParseOne("net off");
    EXPECT_EQ(c.kind, CommandKind::Net);
    EXPECT_FALSE(c.on);
    EXPECT_TRUE(ParseOne("net on").on);

    // The ads lines share one kind and keep the setting in name. The rest goes to the field that
    // suits the setting: a format in text, a switch in on, an amount in number. The word ready
    // sets on just as a plain on does.
    c = ParseOne("ads fill interstitial off");
    EXPECT_EQ(c.kind, CommandKind::Ads);
    EXPECT_EQ(c.name, "fill");
    EXPECT_EQ(c.text, "interstitial");
    EXPECT_FALSE(c.on);
    EXPECT_TRUE(ParseOne("ads adapter ready").on);
    EXPECT_EQ(ParseOne("ads latency 2.5").number, 2.5);
    EXPECT_EQ(ParseOne("ads thread caller").text, "caller");
    EXPECT_EQ(ParseOne("ads close").name, "close");
    c = ParseOne("consent notRequired");
    EXPECT_EQ(c.kind, CommandKind::Consent);
    EXPECT_EQ(c.name, "notRequired");

    // 2024 is a leap year, so 29 February is a real date. The error table refuses 30 February of
    // the same year, which pins the limit from both sides.
    c = ParseOne("date 2024-02-29");
    EXPECT_EQ(c.kind, CommandKind::Date);
    EXPECT_EQ(c.date, (LocalDate{2024, 2, 29}));

    c = ParseOne("store coins = 42");
    EXPECT_EQ(c.kind, CommandKind::Store);
    EXPECT_EQ(c.name, "coins");
    EXPECT_EQ(c.value.kind, ScriptValue::Kind::Int);
    EXPECT_EQ(c.value.integer, 42);
    // Quotes let a key contain a space.
    EXPECT_EQ(ParseOne("store \"Level 1\" = 1.5f").name, "Level 1");
    // The equals sign needs no spaces around it, because it ends the word before it and is a token
    // of its own.
    EXPECT_EQ(ParseOne("store name=\"x\"").value.text, "x");

    // For store values the f suffix separates the types: 42 is an Int, 1.5f a Float, and 1.5
    // without the suffix is a syntax error.
    c = ParseOne("expect store coins = 1.5f");
    EXPECT_EQ(c.kind, CommandKind::ExpectStore);
    EXPECT_EQ(c.value.kind, ScriptValue::Kind::Float);

    c = ParseOne("expect nostore coins");
    EXPECT_EQ(c.kind, CommandKind::ExpectNoStore);
    EXPECT_EQ(c.name, "coins");

    EXPECT_EQ(ParseOne("expect active VRO_PlayUI.stars[2]").kind, CommandKind::ExpectActive);
    EXPECT_EQ(ParseOne("expect inactive VRO_PlayUI.PausePanel").kind, CommandKind::ExpectInactive);

    c = ParseOne("expect text VRO_PlayUI.levelText = \"Level *\"");
    EXPECT_EQ(c.kind, CommandKind::ExpectText);
    // The star is kept as written. The parser gives it no meaning; it is matched against the real
    // text when the script runs.
    EXPECT_EQ(c.text, "Level *");

    c = ParseOne("expect value VRO_PlayUI.level = 3");
    EXPECT_EQ(c.kind, CommandKind::ExpectValue);
    EXPECT_EQ(c.path.text, "VRO_PlayUI.level");
    EXPECT_EQ(c.value.kind, ScriptValue::Kind::Int);

    // The @ marks the right side as a second path instead of a literal. It is stripped, and the
    // path goes to otherPath while the left side stays in path.
    c = ParseOne("expect value VRO_PlayUI.CurrentCar.position = @VRO_PlayUI.jimmapos.position");
    EXPECT_EQ(c.value.kind, ScriptValue::Kind::Path);
    EXPECT_EQ(c.path.text, "VRO_PlayUI.CurrentCar.position");
    EXPECT_EQ(c.otherPath.text, "VRO_PlayUI.jimmapos.position");

    // Numbers separated by spaces form one Vector value, signs included. A mix such as "1 x" is
    // refused.
    c = ParseOne("expect value A.p = 1 2.5 -3");
    EXPECT_EQ(c.value.kind, ScriptValue::Kind::Vector);
    EXPECT_EQ(c.value.vector, (std::vector<double>{1, 2.5, -3}));

    c = ParseOne("expect timescale 0");
    EXPECT_EQ(c.kind, CommandKind::ExpectTimescale);
    EXPECT_EQ(c.number, 0);
    EXPECT_EQ(ParseOne("expect volume 0.5").number, 0.5);
    EXPECT_EQ(ParseOne("expect scene StartScreen").name, "StartScreen");
    EXPECT_EQ(ParseOne("expect event level_start").name, "level_start");

    // The # starts a word here, which would begin a comment outside quotes. Inside them it is
    // ordinary text.
    c = ParseOne("expect log \"Ad loaded: # 1\"");
    EXPECT_EQ(c.kind, CommandKind::ExpectLog);
    EXPECT_EQ(c.text, "Ad loaded: # 1");

    c = ParseOne("print VRO_PlayUI.stars");
    EXPECT_EQ(c.kind, CommandKind::Print);
    EXPECT_EQ(c.path.text, "VRO_PlayUI.stars");

    // After print, the word store selects the key form, so coins is read as a store key and not as
    // a path.
    c = ParseOne("print store coins");
    EXPECT_EQ(c.kind, CommandKind::PrintStore);
    EXPECT_EQ(c.name, "coins");

    c = ParseOne("drive gas 1 2.5");
    EXPECT_EQ(c.kind, CommandKind::Drive);
    EXPECT_EQ(c.name, "gas");
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(c.seconds, 2.5);

    c = ParseOne("teleport GQ_complete");
    EXPECT_EQ(c.kind, CommandKind::Teleport);
    EXPECT_EQ(c.name, "GQ_complete");
}

TEST(ScriptParser, CommentsBlankLinesAndLineNumbers) {
    const Script s = ParseScript(
        "# a scenario\n"
        "\n"
        "   frames 2   # two frames\r\n"
        "expect text A.b = \"#1 # not a comment\"\n"
        "\t\n"
        "print store key#1\n",
        "t.txt");
    // The message is streamed only when the assertion fails, and errors then has at least one
    // entry, so errors[0] is valid.
    ASSERT_TRUE(s.errors.empty()) << s.errors[0].message;
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].line, 3);
    // The source drops the indentation, the trailing comment and the carriage return. Failure
    // messages quote the script line in this form.
    EXPECT_EQ(s.commands[0].source, "frames 2");
    EXPECT_EQ(s.commands[1].line, 4);
    EXPECT_EQ(s.commands[1].text, "#1 # not a comment");
    EXPECT_EQ(s.commands[2].line, 6);
    EXPECT_EQ(s.commands[2].name, "key#1");  // '#' only starts a comment at the start of a word
    EXPECT_EQ(s.file, "t.txt");
}

// The bad lines are parsed in one call, which also shows that an error does not end the parsing
// and that a bad line gives exactly one error.
TEST(ScriptParser, EverySyntaxErrorIsReportedWithItsLine) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // Order matters for the first rows: the usage check at the end reads errors[3], the bare
    // "frames" row, so a row inserted above it shifts that index.
    const std::vector<Case> cases = {
        {"jump 3", "unknown command 'jump'"},
        {"expect banana 3", "unknown expectation 'banana'"},
        {"expect", "expect what?"},
        {"frames", "a number of frames is missing"},
        {"frames 1.5", "whole number"},
        {"frames -1", "cannot be negative"},
        {"frames ten", "expected a number of frames (a number), found ten"},
        {"dt 0", "more than 0"},
        {"wait", "seconds is missing"},
        {"frames 1 2", "unexpected 2"},
        {"until-scene Menu", "a timeout in seconds is missing"},
        {"until A.b", "a timeout"},
        {"press VRO_PlayUI", "expected Type.Operation"},
        {"call A.b.c", "expected Type.Operation"},
        {"press A.b none", "an operation's argument"},
        {"key home", "only the back key"},
        {"net maybe", "expected on or off"},
        {"ads fill popup on", "'popup' is not an ad format"},
        {"ads fill banner maybe", "expected on or off"},
        {"ads adapter on", "expected ready or not-ready"},
        {"ads latency 1e300", "at most"},
        {"ads thread main", "expected sdk or caller"},
        {"ads refresh", "'refresh' is not an ads setting"},
        {"consent maybe", "'maybe' is not a consent status"},
        {"date 2024-02-30", "not a date"},
        {"store coins 42", "expected '='"},
        {"store coins =", "value after '=' is missing"},
        {"store coins = 1.5", "write 1.5f for a float"},
        {"store coins = true", "the store holds integers"},
        {"store coins = 99999999999", "does not fit"},
        {"expect store coins = none", "the store holds"},
        {"expect text A.b = Level", "in quotes"},
        {"expect value A.b = 1 x", "not one value"},
        {"expect value A.b = @A..c", "column 3"},
        {"expect value A.b = banana", "'banana' is not a value"},
        {"expect active A.b[", "expected [number]"},
        {"expect active A.b[x]", "expected [number]"},
        {"expect active 3A.b", "starts with a component type"},
        {"expect active A.b-c", "unexpected '-'"},
        {"expect log unquoted", "in quotes"},
        {"print \"A.b\"", "without quotes"},
        {"store s = \"open", "not closed"},
        {"store s = \"bad \\q\"", "bad escape"},
        {"drive fly 1 1", "expected gas, brake, steer or handbrake"},
        {"drive gas 1 -2", "cannot be negative"},
    };
    std::string text = "frames 1\n";
    for (const Case& c : cases) text += std::string(c.line) + "\n";
    const Script s = ParseScript(text, "t.txt");
    // Must hold before the loop, which pairs errors with rows by index.
    ASSERT_EQ(s.errors.size(), cases.size());
    // Only the leading "frames 1" becomes a command; a refused line leaves nothing behind in the
    // list.
    EXPECT_EQ(s.commands.size(), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(s.errors[i].line, static_cast<int>(i) + 2);
        EXPECT_NE(s.errors[i].message.find(cases[i].mentions), std::string::npos)
            << s.errors[i].message;
    }
    // A known command's error also says how it is written.
    EXPECT_NE(s.errors[3].message.find("usage: frames N"), std::string::npos);
}

// Durations become frame counts: beyond a day, or not finite, they would overflow the count
// (`wait 1e300` once returned at once), so they are refused where the script is read.
TEST(ScriptParser, DurationsBeyondADayOrNotFiniteAreRefusedNamingTheLine) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // 1e300 is a finite double and is stopped by the limit, while 1e999 does not fit a double at
    // all. A frame time has a lower bound too: 0.0000009 is 9e-07, just under 1e-06. The frame
    // limit 5184000 is 86400 * 60, a day at 60 frames per second.
    const std::vector<Case> refused = {
        {"wait 1e300", "seconds must be at most 86400 (a day), not 1e+300"},
        {"wait 86400.5", "seconds must be at most 86400"},
        {"wait 1e999", "seconds"},
        {"wait inf", "seconds"},
        {"wait nan", "seconds"},
        {"until-scene VRO_MainMenu 1e300", "a timeout in seconds must be at most 86400"},
        {"until VRO_PlayUI.PausePanel 1e300", "a timeout in seconds must be at most 86400"},
        {"drive gas 1 1e300", "seconds must be at most 86400"},
        {"drive gas 1e300 1", "an input value is from -1 to 1"},
        {"drive steer -1.5 1", "an input value is from -1 to 1"},
        {"dt 1e300", "a frame time in seconds must be at most 86400"},
        {"dt 1e-320", "a frame time"},
        {"dt 0.0000009", "a frame time must be at least 1e-06 seconds"},
        {"frames 1e300", "a number of frames must be at most 5184000"},
        {"expect timescale inf", "expected a time scale (a number), found inf"},
        {"expect volume 1e999", "expected a volume (a number), found 1e999"},
    };
    std::string text;
    for (const Case& c : refused) text += std::string(c.line) + "\n";
    const Script s = ParseScript(text, "long.txt");
    ASSERT_EQ(s.errors.size(), refused.size());
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i].line);
        // No valid line comes first in this script, so row i is on line i + 1.
        EXPECT_EQ(s.errors[i].line, static_cast<int>(i) + 1);
        EXPECT_NE(s.errors[i].message.find(refused[i].mentions), std::string::npos)
            << s.errors[i].message;
    }

    // A day itself is still allowed, to the frame.
    const Script day = ParseScript(
        "wait 86400\nuntil-scene A 86400\ndrive steer -1 86400\ndt 86400\nframes 5184000\n",
        "day.txt");
    EXPECT_TRUE(day.errors.empty()) << day.errors.front().message;
    // The bounds are inclusive: 86400 seconds and an input of -1 pass, while 86400.5 and -1.5 are
    // refused above.
    EXPECT_EQ(day.commands.size(), 5u);
}

TEST(ScriptParser, PathsReadTheirSteps) {
    const ScriptPath p = ParsePath("VRO_PlayUI.CurrentCar/VehicleController.wheels[12].grounded");
    EXPECT_EQ(p.type, "VRO_PlayUI");
    // The separator sets the kind of step: a dot gives a member, a slash a component, brackets an
    // index. "wheels[12]" is therefore two steps, which makes five in all.
    ASSERT_EQ(p.steps.size(), 5u);
    using K = ScriptPath::Step::Kind;
    EXPECT_EQ(p.steps[0].kind, K::Member);
    EXPECT_EQ(p.steps[0].name, "CurrentCar");
    EXPECT_EQ(p.steps[1].kind, K::Component);
    EXPECT_EQ(p.steps[1].name, "VehicleController");
    EXPECT_EQ(p.steps[2].kind, K::Member);
    EXPECT_EQ(p.steps[3].kind, K::Index);
    EXPECT_EQ(p.steps[3].index, 12u);
    EXPECT_EQ(p.steps[4].name, "grounded");
    // A type alone is a complete path and stands for the component itself.
    EXPECT_TRUE(ParsePath("Type").steps.empty());
    // A direct caller gets an exception for a bad path, whereas ParseScript records an error for
    // the line. The last index is well formed but too large for 64 bits, so it has to be refused
    // and not wrapped to a small number.
    for (const char* bad :
         {"", ".a", "A.", "A/", "A[]", "A[1", "A b", "A.b.", "A[99999999999999999999999]"})
        EXPECT_THROW(ParsePath(bad), std::invalid_argument) << bad;
}

TEST(ScriptParser, TokensKeepQuotedTextWhole) {
    // Inside quotes the equals sign is text; outside it splits words even without spaces. The
    // tokens are store, the key, the sign and the value, and the comment adds none. The quoted
    // flag is what tells a quoted "=" from the sign.
    const auto tokens = TokenizeScriptLine("store \"a = b\"=\"tab\\there \\u00e9\" # done");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1].text, "a = b");
    EXPECT_TRUE(tokens[1].quoted);
    EXPECT_EQ(tokens[2].text, "=");
    EXPECT_FALSE(tokens[2].quoted);
    EXPECT_EQ(tokens[3].text, "tab\there \xC3\xA9");
}

TEST(ScriptParser, HelpListsEveryCommand) {
    const std::string help = ScriptCommandHelp();
    // This list is written by hand and not taken from the parser, so the usage of a new command is
    // not checked until it is added here.
    for (const char* usage : {"dt S",
                              "frames N",
                              "wait S",
                              "scene NAME",
                              "until-scene NAME S",
                              "until PATH S",
                              "press Type.Operation [ARG]",
                              "call Type.Operation [ARG]",
                              "key back",
                              "net on|off",
                              "date YYYY-MM-DD",
                              "store KEY = VALUE",
                              "expect store KEY = VALUE",
                              "expect nostore KEY",
                              "expect active PATH",
                              "expect inactive PATH",
                              "expect text PATH",
                              "expect value PATH = VALUE",
                              "expect timescale X",
                              "expect volume X",
                              "expect scene NAME",
                              "expect event NAME",
                              "expect log",
                              "print PATH",
                              "print store KEY",
                              "drive gas|brake|steer|handbrake VALUE S",
                              "teleport TAG|Type"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;
}

}  // namespace
}  // namespace engine
