/*
 * Checks how a text path such as AutoPathProbe.panel.active is followed from a component type
 * through live objects to a value. Small probe components are registered with one field of each
 * kind, and a fixture puts one of them on a screen object with a child panel, next to a car. Each
 * test sets fields directly, resolves a path and compares the displayed text or the error. Errors
 * also carry a permanent flag, which separates names that cannot resolve from states that may
 * still change.
 */
#include "platform/automation/path_resolver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/automation/value_text.h"
#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// A screen-like component with one field of each kind a path walks through.
class AutoPathProbe : public Component {
  public:
    int level = 0;
    float speed = 0.0f;
    std::string title;
    Vec3 spawn{0.0f, 0.0f, 0.0f};
    Ref<GameObject> panel;
    std::vector<Ref<GameObject>> stars;
    Ref<Text> label;
    std::map<std::string, bool> flags;
    // Statics outlive the engine of a single test, so the fixture resets both around each one.
    static Ref<AutoPathProbe> inst;
    static int runs;
};
Ref<AutoPathProbe> AutoPathProbe::inst;
int AutoPathProbe::runs = 0;

// Adds nothing of its own. It exists to show that a search for the base type also finds derived
// components.
class AutoPathDerived : public AutoPathProbe {};

// A second component for /Other.field steps; it has a field named like an object property.
class AutoPathOther : public Component {
  public:
    int rpm = 0;
    std::string name = "own name";
};

}  // namespace

// Paths use these registered strings, not the C++ member names, so a member that is not listed
// cannot be reached. Field entries need a live instance and Static entries do not.
STUNTDRIVE_REGISTER_COMPONENT(AutoPathProbe, [](TypeInfo<AutoPathProbe>& t) {
    t.Field("level", &AutoPathProbe::level)
        .Field("speed", &AutoPathProbe::speed)
        .Field("title", &AutoPathProbe::title)
        .Field("spawn", &AutoPathProbe::spawn)
        .Field("panel", &AutoPathProbe::panel)
        .Field("stars", &AutoPathProbe::stars)
        .Field("label", &AutoPathProbe::label)
        .Field("flags", &AutoPathProbe::flags)
        .Static("inst", &AutoPathProbe::inst)
        .Static("runs", &AutoPathProbe::runs);
});
// Naming the base is what passes on its fields and lets an instance of this type answer for
// AutoPathProbe.
STUNTDRIVE_REGISTER_COMPONENT(AutoPathDerived,
                              [](TypeInfo<AutoPathDerived>& t) { t.Base<AutoPathProbe>(); });
STUNTDRIVE_REGISTER_COMPONENT(AutoPathOther, [](TypeInfo<AutoPathOther>& t) {
    t.Field("rpm", &AutoPathOther::rpm).Field("name", &AutoPathOther::name);
});

namespace {

class PathResolverTest : public ::testing::Test {
  protected:
    void SetUp() override { AutoPathProbe::runs = 0; }
    // Runs before the fixture's members are destroyed, so the static handle is dropped while the
    // engine still exists.
    void TearDown() override { AutoPathProbe::inst = nullptr; }

    FieldNode At(const std::string& path) { return ResolvePath(engine, ParsePath(path)); }
    std::string Shown(const std::string& path) { return DisplayNode(At(path)); }
    // Turns the expected exception into its message. The flag is written only when a PathError is
    // caught, so callers set it beforehand to the opposite of what they expect. Any other
    // exception escapes and fails the test.
    std::string ErrorOf(const std::string& path, bool* permanent = nullptr) {
        try {
            At(path);
        } catch (const PathError& e) {
            if (permanent) *permanent = e.permanent;
            return e.what();
        }
        // No real message reads like this, so a path that resolves by mistake is easy to spot in
        // the failure output.
        return "(no error)";
    }

    // The order of these members matters: each reference below is initialised from one declared
    // above it.
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("t");
    GameObject& screen = scene.CreateObject("Screen");
    AutoPathProbe& probe = screen.AddComponent<AutoPathProbe>();
    GameObject& panel = scene.CreateObject("PausePanel", &screen.transform());
    GameObject& car = scene.CreateObject("Car");
};

TEST_F(PathResolverTest, FieldsOfTheLiveInstance) {
    probe.level = 7;
    probe.speed = 0.1f;
    probe.title = "Stunts";
    probe.spawn = {1.0f, 2.5f, -3.0f};
    // Looks at the raw value to check that it stays a number; the other checks here compare
    // display text.
    EXPECT_EQ(At("AutoPathProbe.level").value, nlohmann::json(7));
    // 0.1f is not exactly 0.1, so the display must give the short form and not the float's full
    // digits.
    EXPECT_EQ(Shown("AutoPathProbe.speed"), "0.1");
    EXPECT_EQ(Shown("AutoPathProbe.title"), "Stunts");
    EXPECT_EQ(Shown("AutoPathProbe.spawn"), "1 2.5 -3");
    // A vector also opens by index, where 1 is the y component.
    EXPECT_EQ(Shown("AutoPathProbe.spawn[1]"), "2.5");
    // The type alone is the instance; its object's properties come through it.
    EXPECT_EQ(Shown("AutoPathProbe"), "Screen");
    EXPECT_EQ(Shown("AutoPathProbe.name"), "Screen");
}

TEST_F(PathResolverTest, ObjectReferencesAndTheirProperties) {
    probe.panel = &panel;
    car.SetTag("Player");
    car.transform().SetPosition({4.0f, 0.5f, -2.0f});
    panel.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    // The panel is a child of the screen, so its local x of 1 and the screen's 10 add up to the 11
    // checked below.
    screen.transform().SetPosition({10.0f, 0.0f, 0.0f});
    EXPECT_EQ(Shown("AutoPathProbe.panel"), "PausePanel");
    EXPECT_EQ(Shown("AutoPathProbe.panel.name"), "PausePanel");
    EXPECT_EQ(Shown("AutoPathProbe.panel.position"), "11 0 0");  // world, not local
    EXPECT_EQ(Shown("AutoPathProbe.panel.active"), "true");

    // Switching off the parent makes the child inactive in effect but leaves the child's own
    // switch on, which is how active and activeSelf come to differ.
    screen.SetActive(false);
    EXPECT_EQ(Shown("AutoPathProbe.panel.active"), "false");
    EXPECT_EQ(Shown("AutoPathProbe.panel.activeSelf"), "true");
    screen.SetActive(true);

    probe.panel = &car;
    EXPECT_EQ(Shown("AutoPathProbe.panel.tag"), "Player");
    EXPECT_EQ(Shown("AutoPathProbe.panel.position"), "4 0.5 -2");

    probe.panel = nullptr;
    EXPECT_EQ(Shown("AutoPathProbe.panel"), "none");
    // An unset reference can be shown as a value, but taking a further step through it is an
    // error.
    EXPECT_NE(ErrorOf("AutoPathProbe.panel.active").find("is none"), std::string::npos);
}

TEST_F(PathResolverTest, ListsIndexAndReportTheirSize) {
    GameObject& s0 = scene.CreateObject("Star0");
    GameObject& s1 = scene.CreateObject("Star1");
    probe.stars = {&s0, &s1};
    s1.SetActive(false);
    EXPECT_EQ(Shown("AutoPathProbe.stars"), "[Star0, Star1]");
    EXPECT_EQ(Shown("AutoPathProbe.stars[1]"), "Star1");
    EXPECT_EQ(Shown("AutoPathProbe.stars[0].active"), "true");
    EXPECT_EQ(Shown("AutoPathProbe.stars[1].active"), "false");
    // Starts as true to prove that the error clears it. With two items the last valid index is 1,
    // and index 2 is not permanent because the list may grow.
    bool permanent = true;
    const std::string error = ErrorOf("AutoPathProbe.stars[2].active", &permanent);
    EXPECT_NE(error.find("index 2 is out of range"), std::string::npos) << error;
    EXPECT_NE(error.find("has 2 items"), std::string::npos) << error;
    EXPECT_FALSE(permanent);
    // A property belongs to one object, so a path cannot ask it of the whole list.
    EXPECT_NE(ErrorOf("AutoPathProbe.stars.active").find("pick one with [i]"), std::string::npos);
    EXPECT_NE(ErrorOf("AutoPathProbe.level[0]").find("not a list"), std::string::npos);
}

TEST_F(PathResolverTest, ComponentStepsPickAComponentOnTheObject) {
    auto& other = car.AddComponent<AutoPathOther>();
    other.rpm = 6500;
    probe.panel = &car;
    EXPECT_EQ(Shown("AutoPathProbe.panel/AutoPathOther.rpm"), "6500");
    // The component's own field wins over the object property of the same name.
    EXPECT_EQ(Shown("AutoPathProbe.panel/AutoPathOther.name"), "own name");
    // The component has no field called active, so the step falls back to the property of its
    // object.
    EXPECT_EQ(Shown("AutoPathProbe.panel/AutoPathOther.active"), "true");
    EXPECT_EQ(Shown("AutoPathProbe.panel/AutoPathOther"), "Car");

    probe.panel = &panel;
    const std::string error = ErrorOf("AutoPathProbe.panel/AutoPathOther.rpm");
    // The message gives the object's place in the hierarchy, which tells apart objects that share
    // a name.
    EXPECT_NE(error.find("'Screen/PausePanel'"), std::string::npos) << error;
    EXPECT_NE(error.find("has no AutoPathOther component"), std::string::npos) << error;
    // An object has no fields of its own beyond its properties.
    bool permanent = false;
    // The message points to the component step that would be needed. It is permanent because a
    // plain object never gains a field called rpm.
    EXPECT_NE(ErrorOf("AutoPathProbe.panel.rpm", &permanent).find("/Type.rpm"), std::string::npos);
    EXPECT_TRUE(permanent);
}

TEST_F(PathResolverTest, AFieldHoldingAComponentStandsForItsObject) {
    GameObject& labelObject = scene.CreateObject("LevelLabel", &screen.transform());
    Text& text = labelObject.AddComponent<Text>();
    text.text = "Level 4";
    probe.label = &text;
    EXPECT_EQ(Shown("AutoPathProbe.label"), "Level 4");  // a Text shows its text
    // The label's own field can be named as well, and the next line steps through to a property of
    // the object that holds it.
    EXPECT_EQ(Shown("AutoPathProbe.label.text"), "Level 4");
    EXPECT_EQ(Shown("AutoPathProbe.label.name"), "LevelLabel");
    labelObject.SetActive(false);
    EXPECT_EQ(Shown("AutoPathProbe.label.active"), "false");
}

TEST_F(PathResolverTest, ClassWideFieldsNeedNoInstance) {
    AutoPathProbe::runs = 12;
    AutoPathProbe::inst = &probe;
    EXPECT_EQ(Shown("AutoPathProbe.runs"), "12");
    EXPECT_EQ(Shown("AutoPathProbe.inst.name"), "Screen");
    // Replaces the scene, so the fixture's screen and probe are gone from here on and must not be
    // used again in this test.
    engine.CreateEmptyScene("empty");  // no instance any more
    EXPECT_EQ(Shown("AutoPathProbe.runs"), "12");
    EXPECT_EQ(Shown("AutoPathProbe.inst"), "none");  // the handle went with its object
    bool permanent = true;
    // Unlike runs, level belongs to an instance, so the same type now fails for it.
    EXPECT_EQ(ErrorOf("AutoPathProbe.level", &permanent),
              "there is no live AutoPathProbe in the loaded scenes");
    EXPECT_FALSE(permanent);  // a later scene may bring one
}

TEST_F(PathResolverTest, NamedValuesOpenByKey) {
    probe.flags = {{"isOpen", true}, {"locked", false}};
    EXPECT_EQ(Shown("AutoPathProbe.flags.isOpen"), "true");
    EXPECT_EQ(Shown("AutoPathProbe.flags.locked"), "false");
    // A missing key must give an error and not a default value, even though the map holds
    // booleans.
    EXPECT_NE(ErrorOf("AutoPathProbe.flags.missing").find("no key 'missing'"), std::string::npos);
}

TEST_F(PathResolverTest, TheLiveInstancePrefersActiveObjectsAndCountsDerivedTypes) {
    probe.level = 1;
    screen.SetActive(false);
    GameObject& second = scene.CreateObject("Second");
    second.AddComponent<AutoPathDerived>().level = 2;
    EXPECT_EQ(Shown("AutoPathProbe.level"), "2");  // the active one, though created later
    // With both objects inactive the search still answers, using the probe that was created first.
    second.SetActive(false);
    EXPECT_EQ(Shown("AutoPathProbe.level"), "1");  // none active: the first one found
    // Objects that survive scene loads are searched after the active scene.
    GameObject& kept = scene.CreateObject("Kept");
    kept.AddComponent<AutoPathOther>().rpm = 9;
    // Takes the object out of the active scene, so a search confined to that scene would miss it.
    engine.DontDestroyOnLoad(kept);
    EXPECT_EQ(Shown("AutoPathOther.rpm"), "9");
}

TEST_F(PathResolverTest, UnknownNamesAreNamed) {
    bool permanent = false;
    EXPECT_EQ(ErrorOf("NoSuchType.x", &permanent), "there is no component type 'NoSuchType'");
    EXPECT_TRUE(permanent);
    // Set back to false because the check above left it true, which would make the next one pass
    // by itself.
    permanent = false;
    const std::string error = ErrorOf("AutoPathProbe.levle", &permanent);
    EXPECT_NE(error.find("AutoPathProbe has no field 'levle'"), std::string::npos) << error;
    EXPECT_TRUE(permanent);
    probe.panel = &car;
    EXPECT_EQ(ErrorOf("AutoPathProbe.panel/NoSuchType.x"),
              "there is no component type 'NoSuchType'");
    // A plain number has nothing to step into. The message quotes the value reached, here the
    // default level of 0.
    EXPECT_NE(ErrorOf("AutoPathProbe.level.x").find("the value 0"), std::string::npos);
}

}  // namespace
}  // namespace engine
