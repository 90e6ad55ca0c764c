#include <gtest/gtest.h>

#include "helpers/memory_asset_source.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/assets/prefab_builder.h"
#include "platform/assets/registry.h"

namespace {

using engine::GameObject;
using engine::Ref;

class Piece : public engine::Component {
  public:
    int count = 0;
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

    static inline int awakeCounter = 0;
    void Awake() override {
        awakeOrder = awakeCounter++;
        targetSetAtAwake = static_cast<bool>(target);
    }
};
STUNTDRIVE_REGISTER_COMPONENT(Piece, [](engine::TypeInfo<Piece>& t) {
    t.Field("count", &Piece::count)
        .Field("speed", &Piece::speed)
        .Field("label", &Piece::label)
        .Field("flag", &Piece::flag)
        .Field("offset", &Piece::offset)
        .Field("target", &Piece::target)
        .Field("partner", &Piece::partner)
        .Field("items", &Piece::items)
        .Field("next", &Piece::next);
});

class PrefabTest : public ::testing::Test {
  protected:
    PrefabTest() : engine_({}) {
        auto source = std::make_unique<MemoryAssetSource>();
        source_ = source.get();
        assets_ = &engine_.AddService<engine::AssetSystem>(engine_, std::move(source));
        scene_ = &engine_.CreateEmptyScene("test");
        Piece::awakeCounter = 0;
    }

    GameObject* Instantiate(const std::string& path, std::string* error = nullptr) {
        return assets_->InstantiateNow({path}, error);
    }
    std::string ErrorOf(const std::string& path) {
        std::string error;
        EXPECT_EQ(Instantiate(path, &error), nullptr);
        return error;
    }

    engine::Engine engine_;
    MemoryAssetSource* source_ = nullptr;
    engine::AssetSystem* assets_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

TEST_F(PrefabTest, BuildsTreeWithTransformsFieldsAndReferencesInsideTheFile) {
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
    EXPECT_NEAR(piece->target->transform().lossyScale().x, 2.0f, 1e-5f);
    ASSERT_TRUE(piece->partner);
    EXPECT_EQ(piece->partner->gameObject().name(), "Body");
    ASSERT_EQ(piece->items.size(), 3u);
    EXPECT_FALSE(piece->items[1]);
    EXPECT_EQ(piece->items[2].get(), car);
    // Fields are set before Awake; the inactive child's component has not woken.
    EXPECT_TRUE(piece->targetSetAtAwake);
    EXPECT_FALSE(piece->partner->awoken());
    piece->partner->gameObject().SetActive(true);
    EXPECT_TRUE(piece->partner->awoken());
}

TEST_F(PrefabTest, NestedPrefabsWithOverridesKeepTheirOwnReferences) {
    source_->Add("ramp.json", R"({
        "name": "Ramp", "components": [{"type": "Piece", "count": 1, "target": {"ref": "Top"}}],
        "children": [{"name": "Top", "components": [{"type": "Piece", "label": "top"}]}]
    })");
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
    EXPECT_EQ(b->GetComponent<Piece>()->target->Path(), "Level/RampB/Top");
    // An override's reference resolves in the file that wrote it.
    GameObject* bTop = &b->transform().Find("Top")->gameObject();
    EXPECT_FALSE(bTop->activeSelf());
    EXPECT_EQ(bTop->GetComponent<Piece>()->target.get(), a);
    EXPECT_EQ(bTop->GetComponent<Piece>()->label, "top");
    EXPECT_EQ(level->transform().Find("Goal")->gameObject().GetComponent<Piece>()->target.get(),
              bTop);
    EXPECT_NEAR(b->transform().position().z, 20.0f, 1e-5f);
}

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

struct BrokenCase {
    const char* name;
    const char* text;
    std::vector<const char*> mentions;
};

TEST_F(PrefabTest, BrokenFilesFailWithFileObjectAndFieldNamed) {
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
        engine::AssetSystem fresh(engine_, std::make_unique<MemoryAssetSource>());
        auto* src = static_cast<MemoryAssetSource*>(&fresh.source());
        src->Add("ok.json", R"({"name": "Ok"})");
        src->Add("bad.json", c.text);
        std::string error;
        EXPECT_EQ(fresh.InstantiateNow({"bad.json"}, &error), nullptr);
        for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}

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
    EXPECT_EQ(errors, 2);
}

TEST(SafeAssetPath, RefusesPathsLeavingTheAssetsFolder) {
    EXPECT_TRUE(engine::IsSafeAssetPath("prefabs/levels/level_00.json"));
    for (const char* bad :
         {"", "/etc/passwd", "../x.json", "a/../../x", "a//b", "a/.hidden", "a\\b", "dir/"})
        EXPECT_FALSE(engine::IsSafeAssetPath(bad)) << bad;
}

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
    source_->Add("broken.json", R"({"objects": [{"name": "X", "components": [{"type": 3}]}]})");
    ASSERT_TRUE(engine_.LoadSceneNow(0));
    EXPECT_NE(engine_.activeScene()->Find("Canvas/Panel"), nullptr);
    EXPECT_NE(engine_.activeScene()->Find("Camera"), nullptr);

    engine_.RequestSceneLoad("Broken");
    engine_.Frame(1.0 / 60);
    EXPECT_EQ(engine_.activeScene()->name(), "First");
    EXPECT_TRUE(engine_.log().Lines().back().text.find("broken.json") != std::string::npos);
}

TEST(BuildScenes, ReadsTheListAndRejectsAMalformedOne) {
    MemoryAssetSource source;
    source.Add("scenes/build.json", R"({"scenes": [{"name": "S", "file": "scenes/s.json"}]})");
    auto scenes = engine::ReadBuildScenes(source);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].file, "scenes/s.json");
    source.Add("scenes/build.json", R"({"scenes": [{"name": "S"}]})");
    EXPECT_THROW(engine::ReadBuildScenes(source), engine::DataError);
}

}  // namespace
