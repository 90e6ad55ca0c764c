/*
 * Pins down how a literal written in an automation script is parsed, compared and printed. Value()
 * turns script text into a ScriptValue, which the tests hand on to the conversion and matching
 * functions for stored values and for nodes found in a scene. Numbers compare with a tolerance
 * that grows with their size, while a bool, a string and a number stay different things. The node
 * tests share a fixture holding a car without text and a label whose Text component speaks for it.
 */
#include "platform/automation/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/script_parser.h"
#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace engine {
namespace {

using Kind = ScriptValue::Kind;
using nlohmann::json;

// Runs the tokenizer and the parser in one go, so a test that expects std::invalid_argument passes
// whichever of the two rejects the text.
ScriptValue Value(const std::string& written) {
    return ParseScriptValue(TokenizeScriptLine(written));
}

TEST(ScriptValues, LiteralsReadAsTheirKind) {
    struct Case {
        const char* written;
        Kind kind;
        double number;
    };
    // The spelling alone picks the numeric kind: plain digits give Int, an f or F suffix gives
    // Float even without a point, and a point or exponent without suffix gives Number. The 0 in
    // the rows that are not numbers is filler.
    for (const Case& c : std::vector<Case>{{"42", Kind::Int, 42},
                                           {"-7", Kind::Int, -7},
                                           {"+3", Kind::Int, 3},
                                           {"1.5f", Kind::Float, 1.5},
                                           {"2f", Kind::Float, 2},
                                           {"-0.25F", Kind::Float, -0.25},
                                           {"1.5", Kind::Number, 1.5},
                                           {"1e-3", Kind::Number, 0.001},
                                           {"true", Kind::Bool, 0},
                                           {"none", Kind::None, 0},
                                           {"\"x\"", Kind::String, 0},
                                           {"@A.b", Kind::Path, 0},
                                           {"1 2 3", Kind::Vector, 0}}) {
        SCOPED_TRACE(c.written);
        const ScriptValue v = Value(c.written);
        EXPECT_EQ(v.kind, c.kind);
        if (v.isNumeric()) {
            EXPECT_DOUBLE_EQ(v.number, c.number);
        }
    }
    EXPECT_EQ(Value("42").integer, 42);
    EXPECT_FALSE(Value("false").boolean);
    EXPECT_EQ(Value("@A.b[2]").text, "A.b[2]");
    EXPECT_EQ(Value("\"say \\\"hi\\\" \\\\ now\"").text, "say \"hi\" \\ now");
    EXPECT_EQ(Value("0.5 -1 2e1").vector, (std::vector<double>{0.5, -1, 20}));
    // inf, nan and 0x10 are spellings the C library's strtod accepts, so the parser has to turn
    // them down itself. The last two rows show that a vector may hold nothing but numbers.
    for (const char* bad : {"inf", "nan", "1.5ff", "0x10", "abc", "f", "1 \"x\"", "1 true"})
        EXPECT_THROW(Value(bad), std::invalid_argument) << bad;
    // An integer too long for the type must throw; wrapping or clamping would let a script compare
    // against a number nobody wrote.
    EXPECT_THROW(Value("123456789012345678901234567890"), std::invalid_argument);
}

TEST(ScriptValues, TheStoreTakesItsThreeKindsOnly) {
    EXPECT_EQ(ToStoreValue(Value("42")), StoreValue(42));
    EXPECT_EQ(ToStoreValue(Value("1.5f")), StoreValue(1.5f));
    EXPECT_EQ(ToStoreValue(Value("\"a\\\"b\"")), StoreValue(std::string("a\"b")));
    // An unsuffixed 1.5 is refused because the store wants the float spelled out as 1.5f.
    // 3000000000 is written as an integer but lies above 2147483647, the largest 32-bit int.
    for (const char* bad : {"1.5", "true", "none", "1 2 3", "@A.b", "3000000000"})
        EXPECT_THROW(ToStoreValue(Value(bad)), std::invalid_argument) << bad;

    // A stored value matches only a literal of its own kind.
    EXPECT_TRUE(StoreMatches(Value("42"), StoreValue(42)));
    EXPECT_FALSE(StoreMatches(Value("42"), StoreValue(42.0f)));
    EXPECT_FALSE(StoreMatches(Value("42f"), StoreValue(42)));
    EXPECT_TRUE(StoreMatches(Value("0.1f"), StoreValue(0.1f)));
    // Floats match within a ten-thousandth of their size, which is 0.1 at 1000: a difference of
    // 0.05 passes and the 0.5 of the next line does not.
    EXPECT_TRUE(StoreMatches(Value("1000f"), StoreValue(1000.05f)));
    EXPECT_FALSE(StoreMatches(Value("1000f"), StoreValue(1000.5f)));
    EXPECT_FALSE(StoreMatches(Value("\"42\""), StoreValue(42)));
    EXPECT_TRUE(StoreMatches(Value("\"\""), StoreValue(std::string())));
}

TEST(ScriptValues, NumbersMatchWithinATenThousandth) {
    EXPECT_TRUE(NearlyEqual(1000.0, 1000.09));
    EXPECT_FALSE(NearlyEqual(1000.0, 1000.2));
    // The tolerance must come from the magnitude, not the signed value: 250 allows 0.025, and the
    // two differ by 0.02.
    EXPECT_TRUE(NearlyEqual(-250.0, -250.02));
    EXPECT_FALSE(NearlyEqual(-250.0, 250.0));
    // A purely relative tolerance shrinks to almost nothing here, so a small absolute one has to
    // apply as well. It lies somewhere between 1e-7 and 0.001.
    EXPECT_TRUE(NearlyEqual(0.0, 1e-7));  // arithmetic noise around zero
    EXPECT_FALSE(NearlyEqual(0.0, 0.001));
    EXPECT_TRUE(NearlyEqual(0.1, static_cast<float>(0.1)));
}

TEST(ScriptValues, WildcardsMatchAnyRun) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // The pattern has to cover the whole text, so "Level 3" does not match "Level 30". A star may
    // stand for nothing, and two in a row act as one. "aXcYb" fails because no c follows the b.
    for (const Case& c : std::vector<Case>{{"Level 3", "Level 3", true},
                                           {"Level 3", "Level 30", false},
                                           {"Level *", "Level 30", true},
                                           {"Level *", "Level ", true},
                                           {"*", "", true},
                                           {"", "", true},
                                           {"", "x", false},
                                           {"*coins", "1200 coins", true},
                                           {"*coins", "1200 coins!", false},
                                           {"a*b*c", "aXbYbZc", true},
                                           {"a*b*c", "aXcYb", false},
                                           {"**x", "yyx", true}}) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
    }
}

TEST(ScriptValues, NumbersPrintShortestAndFloatsAsFloats) {
    // Widened to double this float is 0.10000000149011612, so the shortest form has to be worked
    // out at float precision to print 0.1.
    EXPECT_EQ(FormatNumber(static_cast<float>(0.1)), "0.1");
    EXPECT_EQ(FormatNumber(0.1), "0.1");
    EXPECT_EQ(FormatNumber(3.0), "3");
    EXPECT_EQ(FormatNumber(-2.5), "-2.5");
    EXPECT_EQ(FormatNumber(1.0 / 3.0), "0.3333333333333333");
}

class NodeValues : public ::testing::Test {
  protected:
    // The members below are references bound in declaration order, so the engine must stay first,
    // then the scene, then the objects and the component. GoogleTest builds a new fixture for each
    // test, so label text set in one does not reach the next.
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("t");
    GameObject& car = scene.CreateObject("Car_03");
    GameObject& labelObject = scene.CreateObject("Label");
    Text& label = labelObject.AddComponent<Text>();
};

TEST_F(NodeValues, ExpectedValuesAgainstFields) {
    label.text = "Level 3";
    struct Case {
        const char* expected;
        FieldNode found;
        bool match;
    };
    // The literal decides how strict the match is. Numbers ignore int against float but never
    // match a bool or a quoted string, and vectors need equal length with each part in tolerance.
    // A quoted string is also compared with the printed form of a vector. An object with a Text
    // answers to its text instead of its name, and none matches a null object or null but not 0.
    const std::vector<Case> cases = {
        {"42", FieldNode::Of(42), true},
        {"42", FieldNode::Of(43), false},
        {"42", FieldNode::Of(42.00001f), true},  // an integer against a float field
        {"1.5", FieldNode::Of(1.5f), true},
        {"1.5f", FieldNode::Of(1.50001), true},
        {"1000", FieldNode::Of(1000.5), false},
        {"1", FieldNode::Of(true), false},
        {"true", FieldNode::Of(true), true},
        {"false", FieldNode::Of(true), false},
        {"\"x\"", FieldNode::Of("x"), true},
        {"\"x\"", FieldNode::Of("x "), false},
        {"\"3\"", FieldNode::Of(3), false},
        {"1 2 3", FieldNode::Of({1.0f, 2.00001f, 3.0f}), true},
        {"1 2 3", FieldNode::Of({1.0f, 2.1f, 3.0f}), false},
        {"1 2", FieldNode::Of({1.0f, 2.0f, 3.0f}), false},
        {"\"1 2 3\"", FieldNode::Of({1.0f, 2.0f, 3.0f}), true},
        {"none", FieldNode::OfObject(nullptr), true},
        {"none", FieldNode::OfObject(&car), false},
        {"none", FieldNode::Of(nullptr), true},
        {"none", FieldNode::Of(0), false},
        {"\"Car_03\"", FieldNode::OfObject(&car), true},
        {"\"Level 3\"", FieldNode::OfObject(&labelObject, &label), true},
        {"\"Label\"", FieldNode::OfObject(&labelObject, &label), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueMatches(Value(c.expected), c.found), c.match)
            << c.expected << " vs " << DescribeNode(c.found);
}

TEST_F(NodeValues, ResolvedNodesCompareByIdentityOrValue) {
    GameObject& other = scene.CreateObject("Car_03");  // same name, another object
    EXPECT_TRUE(NodesEqual(FieldNode::OfObject(&car), FieldNode::OfObject(&car, nullptr)));
    // Both objects print as Car_03, so comparing by name would wrongly call them equal.
    EXPECT_FALSE(NodesEqual(FieldNode::OfObject(&car), FieldNode::OfObject(&other)));
    EXPECT_TRUE(NodesEqual(FieldNode::OfObject(nullptr), FieldNode::OfObject(nullptr)));
    EXPECT_TRUE(NodesEqual(FieldNode::Of({1.0f, 2.0f, 3.0f}), FieldNode::Of({1.0, 2.00001, 3.0})));
    EXPECT_FALSE(NodesEqual(FieldNode::Of({1.0f, 2.0f}), FieldNode::Of({1.0f, 2.0f, 3.0f})));
    EXPECT_TRUE(NodesEqual(FieldNode::Of(3), FieldNode::Of(3.0f)));
    EXPECT_FALSE(NodesEqual(FieldNode::Of(3), FieldNode::Of(4)));
    EXPECT_FALSE(NodesEqual(FieldNode::Of("3"), FieldNode::Of(3)));
    label.text = "Go";
    EXPECT_TRUE(NodesEqual(FieldNode::OfObject(&labelObject, &label), FieldNode::Of("Go")));
    EXPECT_TRUE(NodesEqual(FieldNode::OfList({FieldNode::Of(1), FieldNode::OfObject(&car)}),
                           FieldNode::OfList({FieldNode::Of(1), FieldNode::OfObject(&car)})));
    // Lists compare element by element under the same rules, so identity still counts inside them
    // even though both sides print as [Car_03].
    EXPECT_FALSE(NodesEqual(FieldNode::OfList({FieldNode::OfObject(&car)}),
                            FieldNode::OfList({FieldNode::OfObject(&other)})));
}

TEST_F(NodeValues, PrintShowsWhatAPlayerWouldRead) {
    label.text = "Level \"3\"";
    EXPECT_EQ(DisplayNode(FieldNode::OfObject(&labelObject, &label)), "Level \"3\"");
    // DescribeNode quotes and escapes text, so a failure message can tell a string from a number
    // or an object; DisplayNode gives the bare text.
    EXPECT_EQ(DescribeNode(FieldNode::OfObject(&labelObject, &label)), "\"Level \\\"3\\\"\"");
    EXPECT_EQ(DisplayNode(FieldNode::OfObject(&car)), "Car_03");
    EXPECT_EQ(DescribeNode(FieldNode::OfObject(&car)), "object Car_03");
    EXPECT_EQ(DisplayNode(FieldNode::OfObject(nullptr)), "none");
    EXPECT_EQ(DisplayNode(FieldNode::Of({1.5f, 0.1f, -2.0f})), "1.5 0.1 -2");
    EXPECT_EQ(DisplayNode(FieldNode::Of(7)), "7");
    EXPECT_EQ(DisplayNode(FieldNode::Of(true)), "true");
    EXPECT_EQ(DisplayNode(FieldNode::Of("a b")), "a b");
    EXPECT_EQ(DescribeNode(FieldNode::Of("a b")), "\"a b\"");
    EXPECT_EQ(
        DisplayNode(FieldNode::OfList({FieldNode::OfObject(&car), FieldNode::OfObject(nullptr)})),
        "[Car_03, none]");
    EXPECT_EQ(DisplayNode(FieldNode::OfList({})), "[]");
    EXPECT_EQ(DisplayNode(FieldNode::Of(json{{"isOpen", true}})), "{\"isOpen\":true}");
    // An object without a Text has no text at all: nullopt, not its name and not an empty string.
    EXPECT_EQ(TextOf(FieldNode::OfObject(&car)), std::nullopt);
}

}  // namespace
}  // namespace engine
