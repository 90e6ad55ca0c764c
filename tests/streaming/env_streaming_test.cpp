/*
 * Steps the environment streaming controller through simulated time and checks what it requests,
 * where it places objects and what it logs. The start object goes under an anchor, then the pieces
 * follow one by one under the controller, each requested after its predecessor was placed. When
 * the list is done, the placement entries of the current step are reset and the step number goes
 * up. Arrival is noticed by looking at intervals, so the tests reckon in frames. Further tests
 * cover the prefab registry, the holder that placement entries join, the stored enum numbers and
 * reading entries from scene data.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helpers/memory_asset_source.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "streaming/asset_ref_object_data.h"
#include "streaming/asset_ref_prefabs.h"
#include "streaming/asset_type.h"
#include "streaming/load_asset_at_position.h"
#include "streaming/load_env_asset_ref.h"

namespace {

using engine::GameObject;
using engine::Ref;

// A piece whose object is gone again before anyone can place it.
class GoneAtOnce : public engine::Component {
  public:
    // Destroying the object in Awake lets the load complete while its entry in the list is an
    // empty Ref, the state that the test with gone.json needs.
    void Awake() override { engine::Engine::Current().Destroy(gameObject()); }
};
STUNTDRIVE_REGISTER_COMPONENT(GoneAtOnce, [](engine::TypeInfo<GoneAtOnce>&) {});

// A prefab placed somewhere else than where streaming must put it.
std::string MovedPrefab(const std::string& name) {
    // Position, rotation and scale all differ from the neutral values, so ExpectReset notices if
    // placement forgets any one of them.
    return "{\"name\": \"" + name +
           "\", \"position\": [1, 2, 3], \"rotation\": [10, 20, 30], \"scale\": [2, 2, 2]}";
}

class EnvStreamingTest : public ::testing::Test {
  protected:
    EnvStreamingTest() : engine_({}) {
        auto source = std::make_unique<MemoryAssetSource>();
        source_ = source.get();
        engine_.AddService<engine::AssetSystem>(engine_, std::move(source));
        scene_ = &engine_.CreateEmptyScene("test");
    }

    // A controller with a start anchor, streaming `pieces` after `start` (empty: none).
    LoadEnvAssetRef& Controller(std::vector<std::string> pieces, std::string start = "start.json") {
        anchor_ = &scene_->CreateObject("StartPos");
        LoadEnvAssetRef& env = scene_->CreateObject("Env").AddComponent<LoadEnvAssetRef>();
        env.startPos = anchor_;
        env.startObject = {std::move(start)};
        for (auto& p : pieces) env.enviorenmnet.push_back({std::move(p)});
        return env;
    }

    void Run(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest frame count. A quotient that came out as 119.999 for
        // 6.0 / 0.05 would otherwise be cut to 119 frames.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) engine_.Frame(dt);
    }

    std::uint64_t RequestFrame(const std::string& path) {
        for (const auto& r : source_->requests())
            if (r.path == path) return r.frame;
        ADD_FAILURE() << path << " was never requested";
        return 0;
    }
    int RequestCount(const std::string& path) {
        int n = 0;
        for (const auto& r : source_->requests()) n += r.path == path;
        return n;
    }
    // Counts matching lines, so that a report made once can be told from one repeated at each
    // look. Both texts must occur in the same line.
    int ErrorsWith(const std::string& a, const std::string& b = "") {
        int n = 0;
        for (const auto& line : engine_.log().Lines())
            n += line.level == engine::LogLevel::Error && line.text.find(a) != std::string::npos &&
                 line.text.find(b) != std::string::npos;
        return n;
    }
    static std::vector<std::string> Names(const std::vector<Ref<GameObject>>& list) {
        std::vector<std::string> names;
        for (const auto& r : list) names.push_back(r ? r->name() : "<empty>");
        return names;
    }
    static void ExpectReset(const GameObject& o) {
        const engine::Transform& t = o.transform();
        EXPECT_EQ(t.localPosition(), engine::Vec3(0.0f)) << o.name();
        EXPECT_EQ(t.localScale(), engine::Vec3(1.0f)) << o.name();
        EXPECT_EQ(t.localRotation(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f)) << o.name();
    }

    engine::Engine engine_;
    MemoryAssetSource* source_ = nullptr;
    engine::Scene* scene_ = nullptr;
    GameObject* anchor_ = nullptr;
};

TEST_F(EnvStreamingTest, ThreePiecesArePlacedOneAtATimeInOrderUnderTheirParents) {
    source_->Add("start.json", MovedPrefab("Start"));
    source_->Add("a.json", MovedPrefab("A"), 14);  // slower than the later ones
    source_->Add("b.json", MovedPrefab("B"), 1);
    source_->Add("c.json", MovedPrefab("C"), 3);
    AssetRefPrefabs& registry = scene_->CreateObject("Refs").AddComponent<AssetRefPrefabs>();
    LoadEnvAssetRef& env = Controller({"a.json", "b.json", "c.json"});
    EXPECT_EQ(LoadEnvAssetRef::instance.get(), &env);
    // Looks are half a second apart, 10 frames at this step. A, due after 14 frames, is missed by
    // the looks at frames 1 and 11 after its request and found at 21.
    Run(6.0);

    EXPECT_EQ(Names(env._completed), (std::vector<std::string>{"Start", "A", "B", "C"}));
    EXPECT_EQ(env._completed[0]->transform().parent(), &anchor_->transform());
    for (size_t i = 1; i < env._completed.size(); ++i)
        EXPECT_EQ(env._completed[i]->transform().parent(), &env.transform());
    for (const auto& o : env._completed) ExpectReset(*o);
    // loadAssetAtRefindex goes from 0 to 1 once the whole list is done, while index ends at the
    // number of placed objects, Start included: 1 + 3 = 4.
    EXPECT_EQ(env.loadAssetAtRefindex, 1);
    EXPECT_EQ(env.index, 4);
    EXPECT_EQ(env.refPrefabs.get(), &registry);
    EXPECT_FALSE(env.IsInvoking("SetParentOfStart"));
    EXPECT_FALSE(env.IsInvoking("SetParentOfLevel"));

    // Each piece is asked for only once its predecessor was placed: at least a look later.
    const auto requests = source_->requests();
    ASSERT_EQ(requests.size(), 4u);
    // Half a second at 0.05 s a frame makes 10 frames, the least that may lie between two
    // requests.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].frame, requests[i - 1].frame + 10) << requests[i].path;
    EXPECT_EQ(ErrorsWith("LoadEnvAssetRef"), 0);
}

TEST_F(EnvStreamingTest, EntriesOfTheFirstStepAreReArmedOnceWhenStreamingEnds) {
    source_->Add("start.json", NamedPrefab("Start"));
    source_->Add("a.json", NamedPrefab("A"));
    source_->Add("b.json", NamedPrefab("B"), 20);
    LoadEnvAssetRef& env = Controller({"a.json", "b.json"});
    std::vector<LoadAssetAtPosition*> entries;
    // The controller stands at step 0 while it streams, so the end of streaming must reset the
    // first and third entry and leave the second, which belongs to step 1, alone.
    for (int step : {0, 1, 0}) {
        auto& e = scene_->CreateObject("Entry").AddComponent<LoadAssetAtPosition>();
        e.IndexOfExecution = step;
        env.loadAssetAtPositions.push_back(&e);
        entries.push_back(&e);
    }
    env.loadAssetAtPositions.insert(env.loadAssetAtPositions.begin(), nullptr);  // a lost entry
    auto dirty = [&] {
        for (auto* e : entries) e->index = e->typeIndex = e->oldIndexCounter = 5;
    };
    auto armed = [](const LoadAssetAtPosition* e) {
        return e->index == 0 && e->typeIndex == 0 && e->oldIndexCounter == 0;
    };
    dirty();

    Run(1.5);  // B is on its way: nothing is re-armed before the end
    ASSERT_EQ(env._completed.size(), 2u);
    for (auto* e : entries) EXPECT_FALSE(armed(e));

    Run(2.0);
    ASSERT_EQ(env._completed.size(), 3u);
    EXPECT_TRUE(armed(entries[0]));
    EXPECT_FALSE(armed(entries[1]));
    EXPECT_TRUE(armed(entries[2]));
    EXPECT_EQ(env.loadAssetAtRefindex, 1);

    // With the counters dirtied again, three more seconds would reveal a second reset.
    dirty();
    Run(3.0);
    for (auto* e : entries) EXPECT_FALSE(armed(e));
    EXPECT_EQ(env.loadAssetAtRefindex, 1);
}

// Looks come one frame after the request and then every half second.
TEST_F(EnvStreamingTest, ASlowPieceIsPlacedAtTheFirstLookAfterItArrived) {
    const double dt = 0.1;
    // The field looks counts those after the first one, which comes 1 frame after the request and
    // finds nothing in these cases. At 0.1 s a frame the later looks fall on frames 6, 11 and 16,
    // so delays of 3, 7 and 12 frames are noticed there in turn.
    struct Case {
        int latencyFrames;
        int looks;
    };
    for (const Case c : {Case{3, 1}, Case{7, 2}, Case{12, 3}}) {
        SCOPED_TRACE(c.latencyFrames);
        engine_.CreateEmptyScene("test");
        scene_ = engine_.activeScene();
        // RequestFrame returns the first match in the source's request list, and one source serves
        // all three cases, so each needs a file name of its own.
        const std::string piece = "slow" + std::to_string(c.latencyFrames) + ".json";
        source_->Add("start.json", NamedPrefab("Start"));
        source_->Add(piece, NamedPrefab("Slow"), c.latencyFrames);
        LoadEnvAssetRef& env = Controller({piece});
        std::uint64_t placedAt = 0;
        for (int i = 0; i < 60 && !placedAt; ++i) {
            engine_.Frame(dt);
            // The piece enters _completed when its load ends but gets a parent at a look, so both
            // conditions are needed to catch the frame of placement.
            if (env._completed.size() == 2 && env._completed[1]->transform().parent())
                placedAt = engine_.frameCount();
        }
        EXPECT_EQ(placedAt, RequestFrame(piece) + 1 + 5 * c.looks);
    }
}

TEST_F(EnvStreamingTest, APieceThatNeverArrivesIsReportedOnceAfterTenSecondsAndStillLookedFor) {
    struct Case {
        const char* name;
        bool failing;  // the load raises an error instead of never finishing
    };
    // Both causes look alike to the controller: no object appears. A piece delayed by 1000000
    // frames and one whose load fails must lead to the same single report, and in neither case is
    // the asset requested again or passed over in favour of next.json.
    for (const Case c : {Case{"lost.json", false}, Case{"broken.json", true}}) {
        SCOPED_TRACE(c.name);
        engine_.CreateEmptyScene("test");
        scene_ = engine_.activeScene();
        source_->Add("start.json", NamedPrefab("Start"));
        source_->Add(c.name, NamedPrefab("Never"), c.failing ? 2 : 1000000);
        if (c.failing) source_->Fail(c.name);
        LoadEnvAssetRef& env = Controller({c.name, "next.json"});
        Run(1.0);
        ASSERT_EQ(env._completed.size(), 1u);
        const double requestedAt = static_cast<double>(RequestFrame(c.name)) * 0.05;

        // Time is brought to 9.4 s after the request, just short of the ten-second limit, then 20
        // s further, where a report repeated at each look would count above 1. Filtering on "not
        // arrived" keeps other errors about the same file out of the count.
        Run(requestedAt + 9.4 - engine::Time::time());
        EXPECT_EQ(ErrorsWith(c.name, "not arrived"), 0);
        Run(20.0);
        EXPECT_EQ(ErrorsWith(c.name, "not arrived"), 1);
        EXPECT_TRUE(env.IsInvoking("SetParentOfLevel"));
        EXPECT_EQ(env._completed.size(), 1u);
        EXPECT_EQ(RequestCount(c.name), 1);
        EXPECT_EQ(RequestCount("next.json"), 0);
        EXPECT_EQ(env.loadAssetAtRefindex, 0);
    }
}

TEST_F(EnvStreamingTest, APieceWithoutAnObjectIsReportedAndEndsTheStreaming) {
    source_->Add("start.json", NamedPrefab("Start"));
    source_->Add("gone.json", R"({"name": "Gone", "components": [{"type": "GoneAtOnce"}]})");
    source_->Add("after.json", NamedPrefab("After"));
    LoadEnvAssetRef& env = Controller({"gone.json", "after.json"});
    Run(5.0);
    // Here an entry did arrive but refers to nothing, so unlike a late piece it ends the looks.
    // index stays at 1, since Start alone was placed, and loadAssetAtRefindex stays at 0 because
    // the list was not completed.
    ASSERT_EQ(env._completed.size(), 2u);
    EXPECT_FALSE(env._completed[1]);
    EXPECT_EQ(ErrorsWith("gone.json", "no object"), 1);
    EXPECT_EQ(RequestCount("after.json"), 0);
    EXPECT_FALSE(env.IsInvoking("SetParentOfLevel"));
    EXPECT_EQ(env.index, 1);
    EXPECT_EQ(env.loadAssetAtRefindex, 0);
}

TEST_F(EnvStreamingTest, EmptyPieceListEndsRightAfterTheStartObject) {
    source_->Add("start.json", NamedPrefab("Start"));
    LoadEnvAssetRef& env = Controller({});
    Run(2.0);
    EXPECT_EQ(Names(env._completed), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(env._completed[0]->transform().parent(), &anchor_->transform());
    // Having no pieces counts as a completed list, so the step number advances as after a full
    // run.
    EXPECT_EQ(env.loadAssetAtRefindex, 1);
    EXPECT_EQ(source_->requests().size(), 1u);
    EXPECT_FALSE(env.IsInvoking("SetParentOfStart"));
    EXPECT_FALSE(env.IsInvoking("SetParentOfLevel"));
    // No registry in this scene: said, and streaming went on regardless.
    EXPECT_TRUE(engine_.log().Contains(engine::LogLevel::Debug, "Prefab Asset Ref Not Found"));
}

TEST_F(EnvStreamingTest, AnEditorSuppliedStartObjectIsPlacedWithoutARequest) {
    source_->Add("a.json", NamedPrefab("A"));
    LoadEnvAssetRef& env = Controller({"a.json"}, "");
    GameObject& start = scene_->CreateObject("EditorStart");
    start.transform().SetLocalPosition({4.0f, 5.0f, 6.0f});
    // The object must be in _completed before the first frame, so that the controller finds it
    // when it starts; the single request counted below is then the one for a.json.
    env._completed.push_back(&start);
    Run(3.0);
    EXPECT_EQ(Names(env._completed), (std::vector<std::string>{"EditorStart", "A"}));
    EXPECT_EQ(start.transform().parent(), &anchor_->transform());
    ExpectReset(start);
    EXPECT_EQ(source_->requests().size(), 1u);
    EXPECT_EQ(env.loadAssetAtRefindex, 1);
}

TEST_F(EnvStreamingTest, NoStartObjectAtAllIsOneErrorAndNothingPlaced) {
    source_->Add("a.json", NamedPrefab("A"));
    LoadEnvAssetRef& env = Controller({"a.json"}, "");
    Run(3.0);
    EXPECT_EQ(ErrorsWith("LoadEnvAssetRef", "no start object"), 1);
    EXPECT_TRUE(env._completed.empty());
    EXPECT_TRUE(source_->requests().empty());
    EXPECT_FALSE(env.IsInvoking("SetParentOfStart"));
    EXPECT_EQ(env.loadAssetAtRefindex, 0);
}

TEST_F(EnvStreamingTest, DeactivatingTheRegistryObjectDestroysTheRegisteredRegistry) {
    GameObject& holder = scene_->CreateObject("Refs");
    holder.AddComponent<AssetRefPrefabs>();
    engine_.Frame(0.05);
    ASSERT_TRUE(AssetRefPrefabs::instance);
    holder.SetActive(false);
    engine_.Frame(0.05);
    // The holder object survives while its component is removed, and the static instance must
    // become empty along with it.
    EXPECT_EQ(holder.GetComponent<AssetRefPrefabs>(), nullptr);
    EXPECT_FALSE(AssetRefPrefabs::instance);
}

TEST_F(EnvStreamingTest, PlacementEntriesJoinTheSceneHolderOrSayWhyNot) {
    GameObject& early = scene_->CreateObject("Early");
    early.AddComponent<LoadAssetAtPosition>();
    engine_.Frame(0.05);  // starts before any holder exists
    EXPECT_EQ(ErrorsWith("Early", "no AssetRefObjectData"), 1);

    auto& data = scene_->CreateObject("Data").AddComponent<AssetRefObjectData>();
    auto& entry = scene_->CreateObject("Entry").AddComponent<LoadAssetAtPosition>();
    engine_.Frame(0.05);
    // The size of 1 also shows that Early, whose start found no holder, does not join later by
    // itself.
    ASSERT_EQ(data.loadAssetAtPositions.size(), 1u);
    EXPECT_EQ(data.loadAssetAtPositions[0].get(), &entry);

    // dataSend follows the first environment object, once it is there.
    EXPECT_FALSE(data.GetEnviornment());
    // A slot that exists but refers to nothing must leave dataSend false; filling the same slot
    // sets it in the next frame.
    data._completedEnviornment.push_back(nullptr);
    engine_.Frame(0.05);
    EXPECT_FALSE(data.dataSend);
    data._completedEnviornment[0] = &scene_->CreateObject("Forest");
    engine_.Frame(0.05);
    EXPECT_TRUE(data.dataSend);
}

TEST(AssetTypeTest, ValuesKeepTheirStoredNumbers) {
    // Scene data stores these values as plain numbers, as prefabType 16 in the next test does, so
    // inserting or reordering enumerators would change what existing scenes mean. Lvl21 holds the
    // number 16, between Lvl10 and Lvl12.
    const std::pair<AssetType, int> table[] = {
        {AssetType::Env1, 0},   {AssetType::Env2, 1},   {AssetType::Env3, 2},
        {AssetType::Env4, 3},   {AssetType::Env5, 4},   {AssetType::Env6, 5},
        {AssetType::Lvl1, 6},   {AssetType::Lvl2, 7},   {AssetType::Lvl3, 8},
        {AssetType::Lvl4, 9},   {AssetType::Lvl5, 10},  {AssetType::Lvl6, 11},
        {AssetType::Lvl7, 12},  {AssetType::Lvl8, 13},  {AssetType::Lvl9, 14},
        {AssetType::Lvl10, 15}, {AssetType::Lvl21, 16}, {AssetType::Lvl12, 17},
        {AssetType::Lvl13, 18}, {AssetType::Lvl14, 19}, {AssetType::Lvl15, 20},
    };
    for (const auto& [type, value] : table) EXPECT_EQ(static_cast<int>(type), value);
    static_assert(sizeof(AssetType) == 4);
}

// Scene data reaches the records by the field names, with object references into the scene.
TEST_F(EnvStreamingTest, PlacementDescriptionsReadFromSceneData) {
    // Turns {"scene": "Spot"} into the object of that name and a JSON null into no object. A
    // reference without the "scene" key throws from at().
    struct SceneResolver : engine::ReferenceResolver {
        engine::Scene* scene;
        GameObject* ResolveObject(const nlohmann::json& r) override {
            return r.is_null() ? nullptr : scene->Find(r.at("scene").get<std::string>());
        }
    } resolver;
    resolver.scene = scene_;
    GameObject& spot = scene_->CreateObject("Spot");
    auto& entry = scene_->CreateObject("Entry").AddComponent<LoadAssetAtPosition>();
    const engine::FieldInfo* field = engine::TypeRegistry::Global()
                                         .Find("LoadAssetAtPosition")
                                         ->FindField("typeAndItsPositions");
    ASSERT_NE(field, nullptr);

    // 16 is read as Lvl21, and the null position keeps its slot, so the list has 2 entries rather
    // than 1.
    field->Set(&entry,
               nlohmann::json::parse(
                   R"([{"prefabType": 16, "assetPositions": [{"scene": "Spot"}, null]}])"),
               resolver);
    ASSERT_EQ(entry.typeAndItsPositions.size(), 1u);
    EXPECT_EQ(entry.typeAndItsPositions[0].prefabType, AssetType::Lvl21);
    ASSERT_EQ(entry.typeAndItsPositions[0].assetPositions.size(), 2u);
    EXPECT_EQ(entry.typeAndItsPositions[0].assetPositions[0].get(), &spot);

    try {
        // Reading must be all or nothing: the unknown key raises an error that names it, and the
        // earlier list stays whole instead of being replaced in part.
        field->Set(&entry, nlohmann::json::parse(R"([{"prefabTyp": 1}])"), resolver);
        ADD_FAILURE() << "a misspelt key was accepted";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("prefabTyp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(entry.typeAndItsPositions[0].prefabType, AssetType::Lvl21);  // left as it was

    const engine::FieldNode node = field->Get(&entry);
    ASSERT_EQ(node.items.size(), 1u);
    EXPECT_EQ(node.items[0].Member("prefabType")->value, 16);
}

}  // namespace
