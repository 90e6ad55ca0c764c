/*
 * Checks what a Button does when pressed: which callbacks run, in what order, and what is logged
 * when one cannot. Bindings are loaded as JSON through Bind, and registered recorder components
 * write each call they receive to the test's journal. Most tests therefore load bindings, click,
 * and compare the journal with the error log. Others examine the loaded bindings themselves,
 * through queries, refused input and the printed form.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui_test_support.h"

namespace engine {

namespace {

// A stand-in for a game screen: it notes every call in a journal the test owns.
class UiClickRecorder : public Component {
  public:
    // Must be set before Ping or Add runs, since both write through it without a check. It points
    // at the fixture's vector, which this component does not own.
    std::vector<std::string>* journal = nullptr;
    std::string label;

    void Ping() { journal->push_back(label + ".Ping"); }
    void Add(int n) { journal->push_back(label + ".Add " + std::to_string(n)); }
    // Throws without writing to the journal, so the only trace of the call is what the button
    // logs.
    void Fail() { throw std::runtime_error("screen is gone"); }
};

// Derived screens answer bindings written for the base type.
class UiLoudRecorder : public UiClickRecorder {};

}  // namespace

// These strings are what a binding's "operation" is matched against, not the C++ method names.
// "Fly" is not registered, which is what the unknown-operation case relies on.
STUNTDRIVE_REGISTER_COMPONENT(UiClickRecorder, [](TypeInfo<UiClickRecorder>& t) {
    t.Operation("Ping", &UiClickRecorder::Ping)
        .Operation("Add", &UiClickRecorder::Add)
        .Operation("Fail", &UiClickRecorder::Fail);
});
// Adds no operations of its own; the declared base is what lets a binding for UiClickRecorder find
// this type.
STUNTDRIVE_REGISTER_COMPONENT(UiLoudRecorder,
                              [](TypeInfo<UiLoudRecorder>& t) { t.Base<UiClickRecorder>(); });

namespace {

using nlohmann::json;
using ui_test::UiTest;

class ButtonTest : public UiTest {
  protected:
    // Declaration order matters, as each object is created under one already built. Menu and hud
    // are siblings, so switching off the menu also switches off its child Play but leaves the hud
    // active.
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& menu = scene.CreateObject("Menu", &canvas.transform());
    GameObject& hud = scene.CreateObject("Hud", &canvas.transform());
    GameObject& buttonObject = scene.CreateObject("Play", &menu.transform());
    Button& button = buttonObject.AddComponent<Button>();
    std::vector<std::string> journal;

    void SetUp() override {
        Recorder(menu, "menu");
        Recorder(hud, "hud");
    }
    UiClickRecorder& Recorder(GameObject& on, const std::string& label) {
        auto& r = on.AddComponent<UiClickRecorder>();
        r.journal = &journal;
        r.label = label;
        return r;
    }
    // Bindings exactly as a scene file writes them.
    void Bind(const json& bindings) { SetField(button, "Button", "onClick", bindings); }
    // A binding with no target: it calls the live instance of its type when pressed.
    static json Untargeted(const char* op) {
        return json::object({{"component", "UiClickRecorder"}, {"operation", op}});
    }
    static json To(const char* path, const char* op, json arg = nullptr) {
        json b = {
            {"target", {{"scene", path}}}, {"component", "UiClickRecorder"}, {"operation", op}};
        // Null stands for "no argument" and leaves the key out altogether, so this helper cannot
        // write an explicit null argument.
        if (!arg.is_null()) b["argument"] = arg;
        return b;
    }
};

// The bindings run in list order, not hierarchy order: hud, menu, then hud again. Removing all
// listeners drops only those added in code; the bindings loaded from data stay.
TEST_F(ButtonTest, ClickRunsListenersThenBindingsInOrder) {
    button.AddListener([&] { journal.push_back("listener"); });
    Bind(json::array(
        {To("Canvas/Hud", "Add", 3), To("Canvas/Menu", "Ping"), To("Canvas/Hud", "Ping")}));
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(journal,
              (std::vector<std::string>{"listener", "hud.Add 3", "menu.Ping", "hud.Ping"}));
    EXPECT_TRUE(Errors().empty());

    journal.clear();
    button.RemoveAllListeners();
    button.Click();
    EXPECT_EQ(journal, (std::vector<std::string>{"hud.Add 3", "menu.Ping", "hud.Ping"}));
}

// Each condition is broken alone and then restored, so every refusal has a single cause. The last
// click shows that nothing else was blocking the button and that refused presses were not queued.
TEST_F(ButtonTest, NothingHappensUnlessInteractableAndActive) {
    button.AddListener([&] { journal.push_back("listener"); });
    Bind(json::array({To("Canvas/Menu", "Ping")}));

    button.interactable = false;
    EXPECT_FALSE(button.Click());
    button.interactable = true;

    menu.SetActive(false);  // the button's parent: the button is inactive in the hierarchy
    EXPECT_FALSE(button.Click());
    menu.SetActive(true);

    button.SetEnabled(false);
    EXPECT_FALSE(button.Click());
    button.SetEnabled(true);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(journal, (std::vector<std::string>{"listener", "menu.Ping"}));
}

// Each faulty binding sits between two good ones. Both neighbours must reach the journal, and the
// single new error must name the button, position 1 in the list, the component and operation, and
// the reason.
TEST_F(ButtonTest, ABindingThatCannotRunIsLoggedAndTheNextStillRuns) {
    json wrongType = To("Canvas/Menu", "Ping");
    wrongType["component"] = "NoSuchScreen";
    json absentComponent = To("Canvas/Menu", "Ping");
    // Button is a registered type, but the menu object has none. The one on its child Play does
    // not count, since only the target itself is searched.
    absentComponent["component"] = "Button";
    struct Case {
        json binding;
        std::string reason;
    } cases[] = {
        {To("Canvas/Menu", "Fly"), "UiClickRecorder has no operation 'Fly'"},
        {To("Canvas/Menu", "Add"), "the argument does not fit: Add needs an argument"},
        {To("Canvas/Menu", "Add", "three"), "the argument does not fit: expected an integer"},
        {wrongType, "there is no component type 'NoSuchScreen'"},
        {absentComponent, "'Canvas/Menu' has no Button component"},
        {To("Doomed", "Ping"), "the target object is missing"},
        {To("Canvas/Menu", "Fail"), "the operation failed: screen is gone"},
    };
    for (const Case& c : cases) {
        journal.clear();
        // The log is not cleared between cases, so errors are counted from here: the third case
        // starts with two and must end with three.
        const size_t errorsBefore = Errors().size();
        // Made anew in each round because the round destroys it. It has to exist while Bind runs,
        // since a path that leads nowhere is refused at load time rather than at the press.
        GameObject& doomed = scene.CreateObject("Doomed");
        Recorder(doomed, "doomed");
        Bind(json::array({To("Canvas/Hud", "Ping"), c.binding, To("Canvas/Hud", "Add", 2)}));
        engine.Destroy(doomed);  // after loading: its bindings now hold an empty reference
        engine.FlushDestroys();
        button.Click();
        EXPECT_EQ(journal, (std::vector<std::string>{"hud.Ping", "hud.Add 2"})) << c.reason;
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), errorsBefore + 1) << c.reason;
        const std::string& line = errors.back();
        EXPECT_NE(line.find("Button 'Canvas/Menu/Play'"), std::string::npos) << line;
        EXPECT_NE(line.find("onClick[1]"), std::string::npos) << line;
        EXPECT_NE(line.find(c.binding["component"].get<std::string>() + "." +
                            c.binding["operation"].get<std::string>()),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST_F(ButtonTest, AThrowingListenerIsLoggedAndTheBindingsStillRun) {
    button.AddListener([] { throw std::runtime_error("boom"); });
    // Registered after the throwing listener, to show that an exception ends only the callback
    // that raised it.
    button.AddListener([&] { journal.push_back("second listener"); });
    Bind(json::array({To("Canvas/Menu", "Ping")}));
    button.Click();
    EXPECT_EQ(journal, (std::vector<std::string>{"second listener", "menu.Ping"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("boom"), std::string::npos);
    EXPECT_NE(Errors()[0].find("Canvas/Menu/Play"), std::string::npos);
}

TEST_F(ButtonTest, BindingsForABaseTypeReachDerivedComponents) {
    // A root object, so its path is just its name. The binding asks for UiClickRecorder while the
    // object holds only the derived type.
    GameObject& garage = scene.CreateObject("Garage");
    auto& loud = garage.AddComponent<UiLoudRecorder>();
    loud.journal = &journal;
    loud.label = "garage";
    Bind(json::array({To("Garage", "Add", 5)}));
    button.Click();
    EXPECT_EQ(journal, (std::vector<std::string>{"garage.Add 5"}));
}

TEST_F(ButtonTest, BindsToMatchesTypeOperationAndArgument) {
    Bind(json::array({To("Canvas/Menu", "Ping"), To("Canvas/Hud", "Add", 3)}));
    // A null argument pointer matches whatever argument is bound, so "Add" is found without
    // mentioning 3. A given argument is compared as a JSON number, so 3.0 equals the bound 3 and 4
    // does not.
    const json three = 3, four = 4, threeAsFloat = 3.0;
    EXPECT_TRUE(button.BindsTo("UiClickRecorder", "Ping", nullptr));
    EXPECT_TRUE(button.BindsTo("UiClickRecorder", "Add", nullptr));
    EXPECT_TRUE(button.BindsTo("UiClickRecorder", "Add", &three));
    EXPECT_TRUE(button.BindsTo("UiClickRecorder", "Add", &threeAsFloat));
    EXPECT_FALSE(button.BindsTo("UiClickRecorder", "Add", &four));
    EXPECT_FALSE(button.BindsTo("UiClickRecorder", "Fly", nullptr));
    EXPECT_FALSE(button.BindsTo("Button", "Ping", nullptr));
    ASSERT_EQ(button.bindings().size(), 2u);
    // Loading has already turned the path into a reference to the object itself.
    EXPECT_EQ(button.bindings()[1].target.get(), &hud);
}

// Malformed bindings must throw when loaded, not wait for a press. The bracketed number in a
// message is the entry's position: in the misspelled-key case the first entry is valid, so the
// error names [1].
TEST_F(ButtonTest, BindingDataIsCheckedAsItIsRead) {
    Bind(json::array({To("Canvas/Menu", "Ping")}));
    struct Case {
        json bindings;
        std::string message;
    } cases[] = {
        {json::array({"Canvas/Menu"}), "[0]: expected a binding object"},
        {json::array({json::object({{"component", "UiClickRecorder"}})}),
         "[0]: a binding needs a non-empty 'operation'"},
        {json::array({json::object({{"operation", "Ping"}, {"component", ""}})}),
         "[0]: a binding needs a non-empty 'component'"},
        {json::array({To("Canvas/Menu", "Ping"), json::object({{"component", "UiClickRecorder"},
                                                               {"operation", "Ping"},
                                                               {"argumnet", 3}})}),
         "[1]: unknown binding key 'argumnet'"},
        {json::array({To("Canvas/Nowhere", "Ping")}), "[0]: target: no object 'Canvas/Nowhere'"},
        {json::object(), "expected a list"},
    };
    for (const Case& c : cases) {
        try {
            Bind(c.bindings);
            ADD_FAILURE() << "accepted " << c.bindings.dump();
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The list loaded at the start has one entry, so a count of 0 or 2 would show that a
        // refused load had altered it.
        EXPECT_EQ(button.bindings().size(), 1u) << "a refused list must leave the old one";
    }

    {
        // A component binding may leave out its target, as Untargeted does, but one that acts on a
        // GameObject may not.
        json setActive = Untargeted("SetActive");
        setActive["component"] = "GameObject";
        setActive["argument"] = true;
        EXPECT_THROW(Bind(json::array({setActive})), DataError) << "an object needs a target";
    }
}

// The receiver is chosen at each press, not at load: the same binding reaches the menu first and
// the hud once the menu is inactive.
TEST_F(ButtonTest, ABindingWithoutTargetCallsTheLiveInstanceAtThePress) {
    Bind(json::array({Untargeted("Ping")}));
    button.Click();
    menu.SetActive(false);  // an active instance is preferred: the hud's now
    hud.transform().SetParent(nullptr);
    // Play was under the menu and went inactive with it, so the press would be refused. Moving it
    // under the hud makes it active again.
    buttonObject.transform().SetParent(&hud.transform());
    button.Click();
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.Ping", "hud.Ping"}));

    // With none left the press is logged, not lost silently.
    for (auto* r : {menu.GetComponent<UiClickRecorder>(), hud.GetComponent<UiClickRecorder>()})
        engine.Destroy(*r);
    engine.FlushDestroys();
    button.Click();
    // Exactly one error in the whole test also shows that the two earlier presses logged none.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("there is no live UiClickRecorder"), std::string::npos);
}

TEST_F(ButtonTest, BindingsPrintAsPlainData) {
    Bind(json::array({To("Canvas/Hud", "Add", 3), Untargeted("Ping")}));
    // Reads the field through the type registry, by the same name that Bind writes to.
    const FieldNode node =
        TypeRegistry::Global().Find("Button")->FindField("onClick")->Get(&button);
    ASSERT_EQ(node.kind, FieldNode::Kind::List);
    ASSERT_EQ(node.items.size(), 2u);
    // The printed target is a plain path string, unlike the {"scene": path} object used for
    // loading. A target or argument that was left out prints as null.
    EXPECT_EQ(node.items[0].value, (json{{"target", "Canvas/Hud"},
                                         {"component", "UiClickRecorder"},
                                         {"operation", "Add"},
                                         {"argument", 3}}));
    EXPECT_TRUE(node.items[1].value["target"].is_null());
    EXPECT_TRUE(node.items[1].value["argument"].is_null());
}

}  // namespace
}  // namespace engine
