/*
 * Runs the loader that creates objects from asset references and appends them to a caller's list,
 * on an engine whose assets come from memory with a chosen delay in frames. The fixture gives the
 * source to the engine's AssetSystem but keeps a pointer to it, so a test can add assets first and
 * later read what was requested and in which frame. Tasks advance as frames are stepped, and the
 * list is filled after the starting call has returned, so it must outlive the load.
 */
#include "streaming/asset_ref_loader.h"

#include <gtest/gtest.h>

#include "helpers/memory_asset_source.h"
#include "platform/assets/registry.h"

namespace {

using engine::AssetReference;
using engine::GameObject;
using engine::Ref;

class Marker : public engine::Component {};
STUNTDRIVE_REGISTER_COMPONENT(Marker, [](engine::TypeInfo<Marker>&) {});

class AssetRefLoaderTest : public ::testing::Test {
  protected:
    AssetRefLoaderTest() : engine_({}) {
        auto source = std::make_unique<MemoryAssetSource>();
        // The pointer has to be taken before the move: AddService receives ownership, and source
        // is null afterwards.
        source_ = source.get();
        engine_.AddService<engine::AssetSystem>(engine_, std::move(source));
        engine_.CreateEmptyScene("test");
    }

    // The frame limit turns a task that never finishes into a failed assertion instead of an
    // endless test. ASSERT_TRUE leaves only this helper, so the test body goes on after such a
    // failure.
    template <class TaskT>
    void RunUntilDone(const TaskT& task, int maxFrames = 100) {
        for (int i = 0; i < maxFrames && !task.IsDone(); ++i) engine_.Frame(1.0 / 60);
        ASSERT_TRUE(task.IsDone());
    }

    static std::vector<std::string> Names(const std::vector<Ref<GameObject>>& list) {
        std::vector<std::string> names;
        for (const auto& r : list) names.push_back(r ? r->name() : "<empty>");
        return names;
    }

    engine::Engine engine_;
    MemoryAssetSource* source_ = nullptr;
};

// Were all three loaded together, B and C would arrive after 1 frame and land before A, which
// takes 6.
TEST_F(AssetRefLoaderTest, ListKeepsReferenceOrderEvenWhenALaterAssetIsFaster) {
    source_->Add("a.json", NamedPrefab("A"), 6);
    source_->Add("b.json", NamedPrefab("B"), 1);
    source_->Add("c.json", NamedPrefab("C"), 1);
    std::vector<Ref<GameObject>> list;
    auto task = AssetRefLoader::CreateAssetsAddToList<GameObject>(
        {{"a.json"}, {"b.json"}, {"c.json"}}, list);
    RunUntilDone(task);

    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C"}));
    // At most one instantiation in flight: each request follows the previous completion.
    auto requests = source_->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_GE(requests[1].frame, requests[0].frame + 6);
    EXPECT_GT(requests[2].frame, requests[1].frame);
    // The objects sit at the top level of the running scene.
    for (const auto& r : list) EXPECT_EQ(r->transform().parent(), nullptr);
}

// The invalid JSON stops the sequence: A, already created, stays in the list, and c.json is not
// even requested.
TEST_F(AssetRefLoaderTest, SecondOfThreeFailingLeavesOneObjectAndFailsTheTask) {
    source_->Add("a.json", NamedPrefab("A"));
    source_->Add("b.json", "{ not json");
    source_->Add("c.json", NamedPrefab("C"));
    std::vector<Ref<GameObject>> list;
    auto task = AssetRefLoader::CreateAssetsAddToList<GameObject>(
        {{"a.json"}, {"b.json"}, {"c.json"}}, list);
    RunUntilDone(task);

    EXPECT_TRUE(task.Failed());
    EXPECT_NE(task.ErrorMessage().find("b.json"), std::string::npos);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A"}));
    for (const auto& r : source_->requests()) EXPECT_NE(r.path, "c.json");
}

TEST_F(AssetRefLoaderTest, AbsentReferenceFailsAtOnceAndAppendsNothing) {
    std::vector<Ref<GameObject>> list;
    auto single = AssetRefLoader::CreateAssetAddToList<GameObject>(AssetReference{}, list);
    EXPECT_TRUE(single.IsDone());
    EXPECT_TRUE(single.Failed());

    source_->Add("a.json", NamedPrefab("A"));
    auto many = AssetRefLoader::CreateAssetsAddToList<GameObject>({{}, {"a.json"}}, list);
    EXPECT_TRUE(many.Failed());
    // These frames give a request that was merely delayed the chance to show up. The valid a.json
    // must stay unrequested too, because the absent reference ahead of it ends the sequence.
    for (int i = 0; i < 5; ++i) engine_.Frame(1.0 / 60);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(source_->requests().empty());
}

TEST_F(AssetRefLoaderTest, EmptyListCompletesAtOnce) {
    std::vector<Ref<GameObject>> list;
    auto task = AssetRefLoader::CreateAssetsAddToList<GameObject>({}, list);
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Failed());
    EXPECT_TRUE(list.empty());
}

// Separate calls do not wait for each other: Fast needs 2 frames and Slow 8, so the one started
// second is appended first.
TEST_F(AssetRefLoaderTest, SideBySideOperationsAppendInCompletionOrder) {
    source_->Add("slow.json", NamedPrefab("Slow"), 8);
    source_->Add("fast.json", NamedPrefab("Fast"), 2);
    std::vector<Ref<GameObject>> list;
    auto slow = AssetRefLoader::CreateAssetAddToList<GameObject>({"slow.json"}, list);
    auto fast = AssetRefLoader::CreateAssetAddToList<GameObject>({"fast.json"}, list);
    RunUntilDone(slow);
    RunUntilDone(fast);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Fast", "Slow"}));
}

// A missing component counts as a result, not as an error: the plain object takes slot 0 as an
// empty Ref, so list positions still match the references.
TEST_F(AssetRefLoaderTest, ObjectOfAnotherTypeBecomesAnEmptyEntryAndTheListGoesOn) {
    source_->Add("plain.json", NamedPrefab("Plain"));
    source_->Add("marked.json", R"({"name": "Marked", "components": [{"type": "Marker"}]})");
    std::vector<Ref<Marker>> list;
    auto task =
        AssetRefLoader::CreateAssetsAddToList<Marker>({{"plain.json"}, {"marked.json"}}, list);
    RunUntilDone(task);
    EXPECT_FALSE(task.Failed());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0]);
    ASSERT_TRUE(list[1]);
    EXPECT_EQ(list[1]->gameObject().name(), "Marked");
}

TEST_F(AssetRefLoaderTest, UnawaitedFailureReachesTheEngineLog) {
    std::vector<Ref<GameObject>> list;
    {
        auto task = AssetRefLoader::CreateAssetAddToList<GameObject>({"missing.json"}, list);
    }  // nobody keeps or awaits the handle, as the level loader does
    // With the task handle gone, nobody can ask it for its error any more, which is why the log
    // must carry it.
    for (int i = 0; i < 5; ++i) engine_.Frame(1.0 / 60);
    bool logged = false;
    for (const auto& line : engine_.log().Lines())
        logged |= line.level == engine::LogLevel::Error &&
                  line.text.find("missing.json") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(list.empty());
}

TEST_F(AssetRefLoaderTest, LoadStartedBeforeASceneChangeCreatesNothingInTheNewScene) {
    source_->Add("a.json", NamedPrefab("A"), 3);
    std::vector<Ref<GameObject>> list;
    auto task = AssetRefLoader::CreateAssetAddToList<GameObject>({"a.json"}, list);
    // The scene changes before any frame has run, so the load is still pending, and its late
    // result must not put A into the new scene.
    engine::Scene& next = engine_.CreateEmptyScene("next");
    RunUntilDone(task);
    EXPECT_TRUE(task.Failed());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(next.objectCount(), 0u);
}

}  // namespace
