/*
 * Loads prefabs and scenes from JSON text held in memory and checks the objects, references, log
 * lines and error messages that come out. PrefabTest puts an asset system on a real engine: a test
 * adds files to the source, instantiates one by path, then inspects the Piece components built
 * from it. Faults fall into two kinds: a malformed file yields null and an error text, while a bad
 * value in a known field is logged and the rest of the object still loads. SceneSourceTest drives
 * the same parser through the engine's scene loading, where a failed load must leave the current
 * scene running.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "helpers/memory_asset_source.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/assets/prefab_builder.h"
#include "platform/assets/registry.h"

namespace {

using engine::GameObject;
using engine::Ref;

// The one-byte underlying type matters: numbers are checked against -128 to 127, the range of
// std::int8_t, so 200 and 300 are refused for that range and not for lacking an enumerator.
enum class Shade : std::int8_t { Light, Dark };

// Test component with one field for the value kinds the loader is checked on: numbers, enum, text,
// bool, vector, object and component references, a list of references and an asset path.
// awakeOrder and targetSetAtAwake aren't filled from data; Awake writes them to record what it
// saw.
class Piece : public engine::Component {
  public:
    int count = 0;
    Shade shade = Shade::Light;
    float speed = 0.0f;
    std::string label;
    bool flag = false;
    engine::Vec3 offset{0.0f};
    Ref<GameObject> target;
    Ref<Piece> partner;
    std::vector<Ref<GameObject>> items;
    engine::AssetReference next;
    int awakeOrder = -1;
    bool targetSetAtAwake = false;

    void SetCount(int value) { count = value; }
    void SetShade(Shade value) { shade = value; }

    // Shared by the instances and so carried from one test to the next; the fixture's constructor
    // sets it back to zero.
    static inline int awakeCounter = 0;
    void Awake() override {
        awakeOrder = awakeCounter++;
        // Sampled here because a look at target after loading couldn't tell a reference set before
        // waking from one set afterwards.
        targetSetAtAwake = static_cast<bool>(target);
    }
};
// These strings are the names that JSON files, FindOperation and the expected "field
// 'Piece.count'" messages use, so renaming one means changing the tests' texts too. A name not
// described here makes the whole file fail, as the misspelt "cuont" case shows.
STUNTDRIVE_REGISTER_COMPONENT(Piece, [](engine::TypeInfo<Piece>& t) {
    t.Field("count", &Piece::count)
        .Field("speed", &Piece::speed)
        .Field("label", &Piece::label)
        .Field("flag", &Piece::flag)
        .Field("offset", &Piece::offset)
        .Field("target", &Piece::target)
        .Field("partner", &Piece::partner)
        .Field("items", &Piece::items)
        .Field("next", &Piece::next)
        .Field("shade", &Piece::shade)
        .Operation("SetCount", &Piece::SetCount)
        .Operation("SetShade", &Piece::SetShade);
});

// `levels` objects, each the only child of the one before.
std::string NestedObjects(int levels, const std::string& innermost = R"({"name": "N"})") {
    // The innermost object counts as a level. With levels = 3 the loop runs twice and puts two
    // wrappers around it; with levels = 1 the text comes back unchanged.
    std::string text = innermost;
    for (int i = 1; i < levels; ++i) text = R"({"name": "N", "children": [)" + text + "]}";
    return text;
}

class PrefabTest : public ::testing::Test {
  protected:
    // The raw pointer is taken before the move, since the unique_ptr is null afterwards. Tests use
    // it to add files to the source the asset system now holds, so files can be added right up to
    // the moment they are loaded.
    PrefabTest() : engine_({}) {
        auto source = std::make_unique<MemoryAssetSource>();
        source_ = source.get();
        assets_ = &engine_.AddService<engine::AssetSystem>(engine_, std::move(source));
        scene_ = &engine_.CreateEmptyScene("test");
        Piece::awakeCounter = 0;
    }

    // Gives null when the file can't be built and then puts the reason in error, if the caller
    // passed a string.
    GameObject* Instantiate(const std::string& path, std::string* error = nullptr) {
        return assets_->InstantiateNow({path}, error);
    }
    // For files that must fail. It uses EXPECT because a gtest ASSERT can't return from a function
    // that has a result; an unexpected success is recorded as a failure and the empty text is
    // returned.
    std::string ErrorOf(const std::string& path) {
        std::string error;
        EXPECT_EQ(Instantiate(path, &error), nullptr);
        return error;
    }

    // Owns what the three pointers below refer to, so they are valid just as long as this engine
    // lives.
    engine::Engine engine_;
    MemoryAssetSource* source_ = nullptr;
    engine::AssetSystem* assets_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

TEST_F(PrefabTest, BuildsTreeWithTransformsFieldsAndReferencesInsideTheFile) {
    // A "ref" path starts below the file's root object, so the root's own name is left out:
    // "Body/Wheel" is Car/Body/Wheel, and "" is Car itself. The same form fills a GameObject
    // reference (target) and a component reference (partner), which takes the Piece on the object
    // named.
    source_->Add("car.json", R"({
        "name": "Car", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "Piece", "count": 4, "speed": 2.5, "label": "red", "flag": true,
                        "offset": [0, 1, 0], "target": {"ref": "Body/Wheel"},
                        "partner": {"ref": "Body"}, "items": [{"ref": "Body"}, null, {"ref": ""}],
                        "next": "prefabs/other.json"}],
        "children": [{"name": "Body", "active": false, "components": [{"type": "Piece"}],
                      "children": [{"name": "Wheel", "scale": [2, 2, 2]}]}]
    })");
    GameObject* car = Instantiate("car.json");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "Player");
    EXPECT_NEAR(car->transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90.0f, 1e-3f);

    auto* piece = car->GetComponent<Piece>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->count, 4);
    EXPECT_FLOAT_EQ(piece->speed, 2.5f);
    EXPECT_EQ(piece->label, "red");
    EXPECT_TRUE(piece->flag);
    EXPECT_EQ(piece->next.path, "prefabs/other.json");
    ASSERT_TRUE(piece->target);
    EXPECT_EQ(piece->target->Path(), "Car/Body/Wheel");
    // Car and Body have no scale of their own, so the world scale is Wheel's own 2.
    EXPECT_NEAR(piece->target->transform().lossyScale().x, 2.0f, 1e-5f);
    ASSERT_TRUE(piece->partner);
    EXPECT_EQ(piece->partner->gameObject().name(), "Body");
    // The null entry keeps its place as an empty reference, so the entries after it don't shift.
    ASSERT_EQ(piece->items.size(), 3u);
    EXPECT_FALSE(piece->items[1]);
    EXPECT_EQ(piece->items[2].get(), car);
    // Fields are set before Awake; the inactive child's component has not woken.
    EXPECT_TRUE(piece->targetSetAtAwake);
    EXPECT_FALSE(piece->partner->awoken());
    // Waking was put off by the inactive object, not dropped: turning the object on runs it.
    piece->partner->gameObject().SetActive(true);
    EXPECT_TRUE(piece->partner->awoken());
}

TEST_F(PrefabTest, NestedPrefabsWithOverridesKeepTheirOwnReferences) {
    // The root refers to its child as "Top". Two copies of this file are placed below, so a lookup
    // by name across the whole level could pick the wrong one.
    source_->Add("ramp.json", R"({
        "name": "Ramp", "components": [{"type": "Piece", "count": 1, "target": {"ref": "Top"}}],
        "children": [{"name": "Top", "components": [{"type": "Piece", "label": "top"}]}]
    })");
    // The keys in "overrides" are paths inside the nested prefab, with "" for its root. Name and
    // position stand beside "prefab" and replace the root's own, which is why the copies are found
    // as RampA and RampB and not as Ramp.
    source_->Add("level.json", R"({
        "name": "Level",
        "children": [
            {"prefab": "ramp.json", "name": "RampA", "position": [0, 0, 10]},
            {"prefab": "ramp.json", "name": "RampB", "position": [0, 0, 20],
             "overrides": {"": {"components": {"Piece": {"count": 7}}},
                           "Top": {"active": false, "components": {"Piece": {"target": {"ref": "RampA"}}}}}},
            {"name": "Goal", "components": [{"type": "Piece", "target": {"ref": "RampB/Top"}}]}
        ]
    })");
    GameObject* level = Instantiate("level.json");
    ASSERT_NE(level, nullptr);
    GameObject* a = &level->transform().Find("RampA")->gameObject();
    GameObject* b = &level->transform().Find("RampB")->gameObject();
    EXPECT_EQ(a->GetComponent<Piece>()->count, 1);
    EXPECT_EQ(b->GetComponent<Piece>()->count, 7);
    // Each copy's inner reference points into that copy.
    EXPECT_EQ(a->GetComponent<Piece>()->target->Path(), "Level/RampA/Top");
    // Overriding count on RampB's root leaves its target alone, and that still leads to its own
    // Top.
    EXPECT_EQ(b->GetComponent<Piece>()->target->Path(), "Level/RampB/Top");
    // An override's reference resolves in the file that wrote it.
    GameObject* bTop = &b->transform().Find("Top")->gameObject();
    EXPECT_FALSE(bTop->activeSelf());
    EXPECT_EQ(bTop->GetComponent<Piece>()->target.get(), a);
    // The override wrote just target, so the label from ramp.json shows that overrides merge into
    // a component and don't replace it.
    EXPECT_EQ(bTop->GetComponent<Piece>()->label, "top");
    // A file can refer to objects inside a prefab it places, using the name given to the copy.
    EXPECT_EQ(level->transform().Find("Goal")->gameObject().GetComponent<Piece>()->target.get(),
              bTop);
    EXPECT_NEAR(b->transform().position().z, 20.0f, 1e-5f);
}

// "scene" looks a path up among objects already in the running scene, where "ref" stays within the
// file. The objects are therefore created before the prefab is instantiated.
TEST_F(PrefabTest, SceneReferencesReachObjectsOfTheRunningScene) {
    GameObject& start = scene_->CreateObject("StartPoints");
    scene_->CreateObject("Pos", &start.transform());
    source_->Add(
        "lvl.json",
        R"({"name": "L", "components": [{"type": "Piece", "target": {"scene": "StartPoints/Pos"}}]})");
    GameObject* level = Instantiate("lvl.json");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetComponent<Piece>()->target->Path(), "StartPoints/Pos");
}

// One faulty file and the pieces its error must contain. The name is used just for the trace on
// failure.
struct BrokenCase {
    const char* name;
    const char* text;
    std::vector<const char*> mentions;
};

TEST_F(PrefabTest, BrokenFilesFailWithFileObjectAndFieldNamed) {
    // Each text goes in as bad.json, which is why the cycle case names that file as its own child.
    // In the huge transform case 1e300 is a valid double but far above the float maximum of about
    // 3.4e38. Where the fault lies in a nested file, the message must name the outer file as well.
    const BrokenCase cases[] = {
        {"json", "{ \"name\": ", {"bad.json", "not valid JSON"}},
        {"type",
         R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})",
         {"bad.json", "A/B", "Nope"}},
        {"field",
         R"({"name": "A", "components": [{"type": "Piece", "cuont": 1}]})",
         {"bad.json", "'A'", "cuont"}},
        {"key", R"({"name": "A", "colour": 1})", {"bad.json", "colour"}},
        {"transform", R"({"name": "A", "position": [1, 2]})", {"bad.json", "position"}},
        {"huge transform",
         R"({"name": "A", "scale": [1, 1e300, 1]})",
         {"bad.json", "scale", "a number from"}},
        {"nested missing",
         R"({"name": "A", "children": [{"prefab": "gone.json"}]})",
         {"bad.json", "gone.json"}},
        {"outside",
         R"({"name": "A", "children": [{"prefab": "../secret.json"}]})",
         {"bad.json", "../secret.json", "assets folder"}},
        {"override path",
         R"({"prefab": "ok.json", "overrides": {"Nope": {"active": false}}})",
         {"bad.json", "Nope"}},
        {"cycle",
         R"({"name": "A", "children": [{"prefab": "bad.json"}]})",
         {"bad.json", "contains itself"}},
    };
    source_->Add("ok.json", R"({"name": "Ok"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new asset system for each case, because bad.json has a different text every time and a
        // system that had already read it could answer from its cache.
        engine::AssetSystem fresh(engine_, std::make_unique<MemoryAssetSource>());
        // The cast holds because the source passed in one line above is a MemoryAssetSource.
        auto* src = static_cast<MemoryAssetSource*>(&fresh.source());
        src->Add("ok.json", R"({"name": "Ok"})");
        src->Add("bad.json", c.text);
        std::string error;
        EXPECT_EQ(fresh.InstantiateNow({"bad.json"}, &error), nullptr);
        for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}

// Marks the border to the broken files above: an unknown field name fails the file, but a known
// field with a wrong value, or a reference that leads nowhere, costs just that field.
TEST_F(PrefabTest, MistypedValueIsReportedAndTheRestLoads) {
    source_->Add("half.json", R"({"name": "A", "components": [
        {"type": "Piece", "count": "four", "label": "kept", "target": {"ref": "Missing"}}]})");
    GameObject* a = Instantiate("half.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<Piece>()->label, "kept");
    EXPECT_EQ(a->GetComponent<Piece>()->count, 0);
    int errors = 0;
    for (const auto& line : engine_.log().Lines())
        if (line.level == engine::LogLevel::Error &&
            line.text.find("half.json: object 'A': field 'Piece.") == 0)
            ++errors;
    // One error for count, which got text, and one for target, whose object doesn't exist.
    // Comparing find with 0 demands that the line begins with file, object and field.
    EXPECT_EQ(errors, 2);
}

TEST_F(PrefabTest, ObjectsNestAtMostSixtyFourLevelsCountingNestedPrefabs) {
    // The limit is inclusive: 64 levels load and 65 don't.
    source_->Add("deepest.json", NestedObjects(64));
    source_->Add("too_deep.json", NestedObjects(65));
    source_->Add("forty.json", NestedObjects(40));
    // Forty levels are fine on their own (and cached so), not placed thirty levels down.
    source_->Add("placed.json", NestedObjects(30, R"({"prefab": "forty.json"})"));
    // Seventy files, each a root naming the next: every file is shallow, the whole is not.
    for (int i = 0; i < 70; ++i)
        source_->Add("chain_" + std::to_string(i) + ".json",
                     R"({"name": "C", "children": [{"prefab": "chain_)" + std::to_string(i + 1) +
                         R"(.json"}]})");
    // Ends the chain with a plain object, so the failure of chain_0.json comes from depth (71
    // levels) and not from a missing file or a cycle.
    source_->Add("chain_70.json", R"({"name": "End"})");

    GameObject* deepest = Instantiate("deepest.json");
    ASSERT_NE(deepest, nullptr);
    // Loaded before placed.json on purpose: a prefab that passed the depth check at its own root
    // must be counted again where it is nested.
    ASSERT_NE(Instantiate("forty.json"), nullptr);
    for (const char* file : {"too_deep.json", "placed.json", "chain_0.json"}) {
        const std::string error = ErrorOf(file);
        // rfind with position 0 matches at the very start, so the message must open with the file
        // that was asked for, even when the limit is passed in a nested one.
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;
        EXPECT_NE(error.find("nest deeper than 64 levels"), std::string::npos) << error;
    }
    // The nested file that went too deep is named too, after the outer one.
    EXPECT_NE(ErrorOf("placed.json").find("in prefab forty.json"), std::string::npos);
}

// A number that doesn't fit is refused, not cut down or wrapped, and the field keeps its default.
TEST_F(PrefabTest, NumbersOutsideTheFieldsTypeAreRefusedWithTheRange) {
    struct Case {
        const char* field;
        // Raw JSON text pasted into the file, so the number also passes through the parser.
        // 3000000000 is above the int maximum of 2147483647, and -2147483649 is one below the
        // minimum.
        const char* value;
        std::vector<const char*> mentions;
    } cases[] = {
        {"count", "1e300", {"from -2147483648 to 2147483647", "1e+300"}},
        {"count", "3000000000", {"from -2147483648 to 2147483647", "3000000000"}},
        {"count", "-2147483649", {"from -2147483648 to 2147483647"}},
        {"count", "2.5", {"an integer", "2.5"}},
        {"shade", "300", {"from -128 to 127", "300"}},
        {"shade", "1e300", {"an integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // big.json is rewritten for each case, so a fresh system keeps an earlier case's cached
        // file out.
        engine::AssetSystem fresh(engine_, std::make_unique<MemoryAssetSource>());
        static_cast<MemoryAssetSource&>(fresh.source())
            .Add("big.json", std::string(R"({"name": "A", "components": [{"type": "Piece", ")") +
                                 c.field + R"(": )" + c.value + "}]}");
        GameObject* a = fresh.InstantiateNow({"big.json"});
        ASSERT_NE(a, nullptr);
        auto* piece = a->GetComponent<Piece>();
        EXPECT_EQ(piece->count, 0);
        EXPECT_EQ(piece->shade, Shade::Light);
        // The cases share one engine log, so the last line is the one that belongs to this case.
        // The local vector also keeps the reference to its text valid below.
        const std::vector<engine::LogLine> lines = engine_.log().Lines();
        ASSERT_FALSE(lines.empty());
        const std::string& error = lines.back().text;
        EXPECT_NE(error.find(std::string("big.json: object 'A': field 'Piece.") + c.field),
                  std::string::npos)
            << error;
        for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    }

    // The lowest int itself is accepted, next to the refused value one below it.
    source_->Add("edges.json", R"({"name": "A", "components": [
        {"type": "Piece", "count": -2147483648, "shade": 1}]})");
    GameObject* a = Instantiate("edges.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<Piece>()->count, std::numeric_limits<int>::min());
    EXPECT_EQ(a->GetComponent<Piece>()->shade, Shade::Dark);
    // A number written with a decimal point counts as an integer when it has no fraction: 7.0
    // loads as 7, while 2.5 was refused above.
    source_->Add("whole.json", R"({"name": "A", "components": [{"type": "Piece", "count": 7.0}]})");
    EXPECT_EQ(Instantiate("whole.json")->GetComponent<Piece>()->count, 7);
}

TEST_F(PrefabTest, ACapsuleDirectionOfAHugeNumberIsRefused) {
    // The same range check has to hold for a component of the engine, not just for the one defined
    // here.
    source_->Add("capsule.json", R"({"name": "A", "components": [
        {"type": "CapsuleCollider", "direction": 1e300}]})");
    ASSERT_NE(Instantiate("capsule.json"), nullptr);
    EXPECT_TRUE(engine_.log().Contains(
        engine::LogLevel::Error,
        "capsule.json: object 'A': field 'CapsuleCollider.direction': expected an integer from "
        "-2147483648 to 2147483647, found the number 1e+300"));
}

// Operations check their arguments as fields do but report differently: Call throws DataError and
// the method isn't run, so count and shade keep their defaults.
TEST_F(PrefabTest, OperationArgumentsOutsideTheirTypeAreRefused) {
    const engine::TypeDescriptor* type = engine::TypeRegistry::Global().Find("Piece");
    ASSERT_NE(type, nullptr);
    Piece& piece = scene_->CreateObject("P").AddComponent<Piece>();
    const engine::OperationInfo* setCount = type->FindOperation("SetCount");
    const engine::OperationInfo* setShade = type->FindOperation("SetShade");
    struct Case {
        const engine::OperationInfo* op;
        nlohmann::json argument;
        const char* mention;
    } cases[] = {
        {setCount, 3000000000u, "from -2147483648 to 2147483647, found the number 3000000000"},
        {setCount, -3000000000ll, "from -2147483648 to 2147483647"},
        {setCount, 1e300, "an integer"},
        {setShade, 200, "from -128 to 127, found the number 200"},
    };
    for (const Case& c : cases) {
        // Written out instead of EXPECT_THROW because the message is checked as well; reaching
        // ADD_FAILURE means the argument was accepted.
        try {
            c.op->Call(piece, c.argument);
            ADD_FAILURE() << c.argument << " was taken";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(piece.count, 0);
    EXPECT_EQ(piece.shade, Shade::Light);
    // The largest int is still valid, and a plain 1 is converted to Shade::Dark.
    setCount->Call(piece, 2147483647);
    setShade->Call(piece, 1);
    EXPECT_EQ(piece.count, 2147483647);
    EXPECT_EQ(piece.shade, Shade::Dark);
}

TEST(SafeAssetPath, RefusesPathsLeavingTheAssetsFolder) {
    EXPECT_TRUE(engine::IsSafeAssetPath("prefabs/levels/level_00.json"));
    // Covers an empty path, an absolute one, parent steps at the start and in the middle, an empty
    // segment, a name starting with a dot, a backslash and a trailing slash.
    for (const char* bad :
         {"", "/etc/passwd", "../x.json", "a/../../x", "a//b", "a/.hidden", "a\\b", "dir/"})
        EXPECT_FALSE(engine::IsSafeAssetPath(bad)) << bad;
}

// An engine whose scenes come from JSON files. The asset system is added first because the scene
// source borrows its parser. The build list fixes what tests load: index 0 is First, and Broken is
// requested by name. The files themselves are added later, by each test.
class SceneSourceTest : public ::testing::Test {
  protected:
    SceneSourceTest() : engine_({}) {
        auto source = std::make_unique<MemoryAssetSource>();
        source_ = source.get();
        auto& assets = engine_.AddService<engine::AssetSystem>(engine_, std::move(source));
        engine_.SetSceneSource(
            std::make_unique<engine::DataSceneSource>(assets.parser(), engine_.log()));
        engine_.SetBuildScenes({{"First", "first.json"}, {"Broken", "broken.json"}});
    }
    engine::Engine engine_;
    MemoryAssetSource* source_ = nullptr;
};

TEST_F(SceneSourceTest, BrokenSceneFileKeepsTheRunningScene) {
    source_->Add("first.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "Panel"}]},
                                              {"name": "Camera"}]})");
    // A component type must be text, so the number 3 makes the scene fail to load.
    source_->Add("broken.json", R"({"objects": [{"name": "X", "components": [{"type": 3}]}]})");
    ASSERT_TRUE(engine_.LoadSceneNow(0));
    EXPECT_NE(engine_.activeScene()->Find("Canvas/Panel"), nullptr);
    EXPECT_NE(engine_.activeScene()->Find("Camera"), nullptr);

    engine_.RequestSceneLoad("Broken");
    // The request is carried out during a frame, so the outcome can be checked only after this
    // call.
    engine_.Frame(1.0 / 60);
    EXPECT_EQ(engine_.activeScene()->name(), "First");
    EXPECT_TRUE(engine_.log().Lines().back().text.find("broken.json") != std::string::npos);
}

TEST_F(SceneSourceTest, ASceneNestedTwentyThousandDeepFailsWithoutCrashing) {
    source_->Add("first.json", R"({"objects": [{"name": "Camera"}]})");
    // An object and its "children" array are two JSON levels, so this text passes the limit of 256
    // after about 128 objects and fails on that limit, not on the one for objects. The 65 objects
    // of too_deep.json make just 129 JSON levels, which is why that file gets the other message.
    source_->Add("broken.json", R"({"objects": [)" + NestedObjects(20000) + "]}");
    ASSERT_TRUE(engine_.LoadSceneNow(0));
    engine_.RequestSceneLoad("Broken");
    engine_.Frame(1.0 / 60);
    EXPECT_EQ(engine_.activeScene()->name(), "First");
    EXPECT_TRUE(engine_.log().Contains(engine::LogLevel::Error,
                                       "Scene 'Broken' couldn't be loaded: broken.json: "
                                       "arrays and objects nest deeper than 256 levels"));
}

TEST(BuildScenes, ReadsTheListAndRejectsAMalformedOne) {
    MemoryAssetSource source;
    // ReadBuildScenes takes no path, so the list has to be stored under this name.
    source.Add("scenes/build.json", R"({"scenes": [{"name": "S", "file": "scenes/s.json"}]})");
    auto scenes = engine::ReadBuildScenes(source);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].file, "scenes/s.json");
    // Adding the same path again replaces the text. An entry without "file" throws and isn't
    // skipped.
    source.Add("scenes/build.json", R"({"scenes": [{"name": "S"}]})");
    EXPECT_THROW(engine::ReadBuildScenes(source), engine::DataError);
}

}  // namespace
