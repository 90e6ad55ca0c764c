// The shipped stages and levels, loaded with the game's own loader and probed with the real
// physics world: they must load cleanly, use only the pieces the engine knows, carry a racing
// line that starts where the stage ends, keep ground under the line, keep the line clear of
// obstacles, and catch a car that leaves the road anywhere within half a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/level_kinds.h"
#include "helpers/temp_dir.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/line_follower.h"
#include "vehicle/racing_line.h"
#include "vehicle/vro_handle_tyre_grip.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// The finish bay brings its own camera, animator, win sound and screens.
const std::set<std::string> kAllowedComponents{
    "MeshFilter",    "MeshRenderer", "BoxCollider",
    "MeshCollider",  "RacingLine",   "CoinColect",
    "boxdetector",   "GQ_complete",  "VRO_ParkingbarScrip",
    "Animator",      "Camera",       "Canvas",
    "RectTransform", "Text",         "Image",
    "Slider",        "Button",       "AudioSource"};
const std::set<std::string> kKnownTags{"Untagged", "Fail",        "start_stunt", "End_stunt",
                                       "stuntpos", "stuntposend", "tiregripon",  "tiregripoff",
                                       "pos",      "finish",      "finish2",     "hurdel"};
// Triggers that work by name (their components arrive with the game) rather than by tag.
const std::set<std::string> kNamedTriggers{"LevelComplete", "FinishBay", "Box", "Coin"};

constexpr float kLineLift = 0.5f;  // racing-line points sit this far above the road

std::string StageOf(int level) {
    switch (KindOfLevel(level)) {
        case LevelKind::MegaRamp:
            return "prefabs/stages/megaramp.json";
        case LevelKind::Jimma:
            return "prefabs/stages/jimma.json";
        case LevelKind::Impossible:
            return "prefabs/stages/impossible.json";
        case LevelKind::Deadly:
            return "prefabs/stages/deadly.json";
    }
    return "";
}

std::string LevelFile(int level) {
    std::ostringstream s;
    s << "prefabs/levels/level_" << (level < 10 ? "0" : "") << level << ".json";
    return s.str();
}

std::string Where(const Vec3& p) {
    std::ostringstream s;
    s << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ", " << std::lround(p.z) << ")";
    return s.str();
}

void Walk(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (engine::Transform* child : o.transform().children()) Walk(child->gameObject(), out);
}

float HorizontalDistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const glm::vec2 q{p.x, p.z}, u{a.x, a.z}, v{b.x, b.z};
    const glm::vec2 d = v - u;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(q - u, d) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(q - (u + t * d));
}

class ContentFixture : public ::testing::Test {
  protected:
    // The finish bay pays into the progress store, so the drives need one of their own. The
    // folder is made before the engine and removed after it has closed its store.
    ContentFixture() : engine_(Options(dataDir_.path())) {
        physics_ = &engine_.AddService<engine::PhysicsWorld>(engine_);
        assets_ = &engine_.AddService<engine::AssetSystem>(
            engine_, std::make_unique<engine::FileAssetSource>(STUNTDRIVE_SOURCE_ASSETS));
        engine_.CreateEmptyScene("t");
    }

    static engine::Engine::Options Options(const std::filesystem::path& dir) {
        engine::Engine::Options o;
        o.dataDir = dir;
        return o;
    }

    GameObject* Load(const std::string& path) {
        std::string error;
        GameObject* root = assets_->InstantiateNow({path}, &error);
        EXPECT_NE(root, nullptr) << path << ": " << error;
        for (const auto& line : engine_.log().Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << path << ": " << line.text;
        return root;
    }

    // The first collider a ray meets, or null.
    engine::Collider* Cast(const Vec3& from, const Vec3& direction, float distance, bool triggers,
                           float* hitDistance = nullptr) {
        engine::RaycastHit hit;
        if (!physics_->Raycast(from, glm::normalize(direction), distance, hit, triggers))
            return nullptr;
        if (hitDistance) *hitDistance = hit.distance;
        return hit.collider;
    }

    // Solid road right under a racing-line point, at the height the line expects.
    bool OnGround(const Vec3& p) {
        float d = 0.0f;
        engine::Collider* c = Cast(p + Vec3(0, 1, 0), {0, -1, 0}, 3.0f, false, &d);
        return c && std::abs(d - (1.0f + kLineLift)) < 0.35f;
    }

    test_helpers::TempDir dataDir_;
    engine::Engine engine_;
    engine::PhysicsWorld* physics_ = nullptr;
    engine::AssetSystem* assets_ = nullptr;
};

void ExpectOnlyKnownPieces(GameObject& root) {
    std::vector<GameObject*> all;
    Walk(root, all);
    for (GameObject* o : all) {
        EXPECT_TRUE(kKnownTags.count(o->tag())) << o->Path() << " has tag '" << o->tag() << "'";
        for (const auto& c : o->components()) {
            const engine::Component& component = *c;
            const engine::TypeDescriptor* type =
                engine::TypeRegistry::Global().Find(typeid(component));
            ASSERT_NE(type, nullptr) << o->Path();
            EXPECT_TRUE(kAllowedComponents.count(type->name()))
                << o->Path() << " carries " << type->name();
        }
        if (auto* box = o->GetComponent<engine::BoxCollider>(); box && box->isTrigger) {
            EXPECT_TRUE(o->tag() != "Untagged" || kNamedTriggers.count(o->name()))
                << o->Path() << " is a trigger volume without a tag";
        }
        if (o != &root) {
            EXPECT_EQ(o->GetComponent<RacingLine>(), nullptr) << o->Path();
        }
    }
}

// ---------------------------------------------------------------------------------- stages

class StageContent : public ContentFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(StageContent, StartPadLeadsToTheExitOverSolidGround) {
    GameObject* stage = Load(GetParam());
    ASSERT_NE(stage, nullptr);
    ExpectOnlyKnownPieces(*stage);

    engine::Transform* start = stage->transform().Find("Track/StartPad/CarStart");
    engine::Transform* exit = stage->transform().Find("Exit");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(exit, nullptr);
    // Its racing line runs from just ahead of the pad up to the level's own line at the exit.
    auto* line = stage->GetComponent<RacingLine>();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->points.size(), 2u);
    EXPECT_LT(glm::length(line->WorldPoint(0) - start->position()), 25.0f);
    EXPECT_LT(glm::length(line->WorldPoint(line->points.size() - 1) - exit->position()), 25.0f);
    EXPECT_LT(glm::length(exit->position()), 1e-3f) << "levels are laid out from the origin";
    const Vec3 from = start->position();
    EXPECT_TRUE(OnGround(from)) << "the car starts above the pad at " << Where(from);

    // Along the centre line from the pad to the exit: road all the way, with no step in it.
    const Vec3 to = exit->position() + Vec3(0, kLineLift, 0);
    float lastY = from.y - kLineLift;
    for (float z = from.z; z <= to.z - 0.5f; z += 1.0f) {
        float d = 0.0f;
        engine::Collider* c = Cast({0, lastY + 3.0f, z}, {0, -1, 0}, 6.0f, false, &d);
        ASSERT_NE(c, nullptr) << "no road at z " << z;
        const float y = lastY + 3.0f - d;
        EXPECT_LT(std::abs(y - lastY), 0.5f) << "a step in the road at z " << z;
        lastY = y;
    }
    EXPECT_NEAR(lastY, 0.0f, 0.05f) << "the road must end level with the level's start";

    // Grip is on where the car starts, and a fall anywhere lands in a Fail volume.
    engine::Collider* above = Cast(from + Vec3(0, 30, 0), {0, -1, 0}, 40.0f, true);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->gameObject().tag(), "tiregripon");
    for (float dx : {0.0f, 12.0f, -40.0f}) {
        engine::Collider* below = Cast(from + Vec3(dx, -500, 0), {0, 1, 0}, 1000.0f, true);
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(below->gameObject().tag(), "Fail");
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageContent,
                         ::testing::Values("prefabs/stages/megaramp.json",
                                           "prefabs/stages/jimma.json",
                                           "prefabs/stages/impossible.json",
                                           "prefabs/stages/deadly.json"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(n.rfind('/') + 1);
                             return n.substr(0, n.size() - 5);
                         });

// ---------------------------------------------------------------------------------- levels

class LevelContent : public ContentFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        stage_ = Load(StageOf(GetParam()));
        level_ = Load(LevelFile(GetParam()));
        ASSERT_NE(stage_, nullptr);
        ASSERT_NE(level_, nullptr);
        line_ = level_->GetComponent<RacingLine>();
        ASSERT_NE(line_, nullptr) << "the level root carries the racing line";
        for (size_t i = 0; i < line_->points.size(); ++i) points_.push_back(line_->WorldPoint(i));
        Walk(*level_, objects_);
    }

    std::vector<GameObject*> Tagged(const std::string& tag) const {
        std::vector<GameObject*> out;
        for (GameObject* o : objects_)
            if (o->tag() == tag) out.push_back(o);
        return out;
    }

    // The racing-line segment a volume sits on: nearest in plan, within a few metres in height.
    size_t StationOf(const Vec3& p) const {
        size_t best = 0;
        float bestDistance = 1e9f;
        for (size_t i = 0; i + 1 < points_.size(); ++i) {
            const float low = std::min(points_[i].y, points_[i + 1].y) - 6.0f;
            const float high = std::max(points_[i].y, points_[i + 1].y) + 45.0f;
            if (p.y < low || p.y > high) continue;
            const float d = HorizontalDistanceToSegment(p, points_[i], points_[i + 1]);
            if (d < bestDistance) bestDistance = d, best = i;
        }
        EXPECT_LT(bestDistance, 12.0f) << "volume at " << Where(p) << " is off the track";
        return best;
    }

    GameObject* stage_ = nullptr;
    GameObject* level_ = nullptr;
    RacingLine* line_ = nullptr;
    std::vector<Vec3> points_;
    std::vector<GameObject*> objects_;
};

TEST_P(LevelContent, LoadsWithKnownPiecesAndAFewHundredObjectsAtMost) {
    ExpectOnlyKnownPieces(*level_);
    EXPECT_LE(objects_.size(), 500u);
    EXPECT_EQ(level_->transform().position(), Vec3(0.0f)) << "levels start at the stage exit";
}

TEST_P(LevelContent, RacingLineRunsFromTheStageExitToTheFinish) {
    ASSERT_GE(points_.size(), 5u);
    ASSERT_EQ(line_->speeds.size(), points_.size());
    for (float s : line_->speeds) {
        EXPECT_GT(s, 0.0f);
        EXPECT_LE(s, 160.0f);
    }
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const float d = glm::length(points_[i + 1] - points_[i]);
        EXPECT_GE(d, 1.0f) << "at " << Where(points_[i]);
        EXPECT_LE(d, 30.0f) << "at " << Where(points_[i]);
    }
    engine::Transform* exit = stage_->transform().Find("Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_LT(glm::length(points_.front() - (exit->position() + Vec3(0, kLineLift, 0))), 0.05f);

    const bool bay = GetParam() == 4 || GetParam() == 9 || GetParam() == 14;
    engine::Transform* end =
        level_->transform().Find(bay ? "Finish/FinishBay" : "Finish/LevelComplete");
    ASSERT_NE(end, nullptr) << "the level ends in a " << (bay ? "finish bay" : "complete volume");
    EXPECT_EQ(level_->transform().Find(bay ? "Finish/LevelComplete" : "Finish/FinishBay"), nullptr);
    // The line passes through the ending and has slowed down by the end.
    const size_t at = StationOf(end->position());
    EXPECT_LT(HorizontalDistanceToSegment(end->position(), points_[at], points_[at + 1]), 1.0f);
    EXPECT_GE(at + 1, points_.size() - 8) << "the ending comes at the end of the line";
    if (bay) {
        EXPECT_LE(line_->speeds[at], 20.0f) << "the bay stops the car dead";
    }
    EXPECT_LE(line_->speeds.back(), 20.0f);
}

TEST_P(LevelContent, GroundUnderTheLineAndAFailVolumeUnderEveryEdge) {
    std::vector<bool> ground;
    for (const Vec3& p : points_) ground.push_back(OnGround(p));
    EXPECT_TRUE(ground.front());
    EXPECT_TRUE(ground.back());
    const auto onGround = std::count(ground.begin(), ground.end(), true);
    EXPECT_GE(onGround * 10, static_cast<long>(points_.size()) * 7) << "the line floats";

    // Where the line leaves the road it flies: from the lip to the touchdown its points bend
    // downwards like a thrown body's, so a missing piece of road cannot pass for a jump.
    for (size_t i = 1; i + 1 < points_.size(); ++i) {
        if (ground[i]) continue;
        size_t end = i;
        while (end + 1 < points_.size() && !ground[end + 1]) ++end;
        std::vector<float> slopes;
        for (size_t k = i - 1; k <= end; ++k) {
            const Vec3 d = points_[k + 1] - points_[k];
            slopes.push_back(d.y / std::max(glm::length(glm::vec2(d.x, d.z)), 1e-3f));
        }
        for (size_t k = 0; k + 1 < slopes.size(); ++k)
            EXPECT_LT(slopes[k + 1], slopes[k] - 0.02f)
                << "the line leaves the road at " << Where(points_[i - 1]) << " without flying";
        i = end;
    }

    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const Vec3 a = points_[i], b = points_[i + 1];
        // Between two points on the road there is road all the way (no holes at joints).
        if (ground[i] && ground[i + 1]) {
            const int steps = static_cast<int>(glm::length(b - a) / 2.0f) + 1;
            for (int k = 1; k < steps; ++k) {
                const Vec3 p = a + (b - a) * (static_cast<float>(k) / steps);
                EXPECT_NE(Cast(p + Vec3(0, 2.5f, 0), {0, -1, 0}, 6.0f, false), nullptr)
                    << "hole in the road at " << Where(p);
            }
        }
        // Seen from far below, the first thing over the line and beyond both kerbs is a Fail
        // volume: nothing else hangs lower, and a car falling off any edge is caught.
        glm::vec3 side = glm::cross(b - a, Vec3(0, 1, 0));
        side.y = 0.0f;
        if (glm::length(side) < 1e-4f) continue;
        side = glm::normalize(side);
        for (float off : {0.0f, 12.0f, -12.0f, 40.0f, -40.0f}) {
            const Vec3 p = a + side * off;
            engine::Collider* c = Cast({p.x, p.y - 400.0f, p.z}, {0, 1, 0}, 800.0f, true);
            ASSERT_NE(c, nullptr) << "nothing under " << Where(p);
            EXPECT_EQ(c->gameObject().tag(), "Fail")
                << "under " << Where(p) << " first comes " << c->gameObject().Path();
            EXPECT_TRUE(c->isTrigger);
        }
    }
}

TEST_P(LevelContent, RacingLineStaysClearOfObstacles) {
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const Vec3 a = points_[i] + Vec3(0, 0.3f, 0), b = points_[i + 1] + Vec3(0, 0.3f, 0);
        glm::vec3 side = glm::cross(b - a, Vec3(0, 1, 0));
        side.y = 0.0f;
        if (glm::length(side) < 1e-4f) continue;
        side = glm::normalize(side);
        // The car's width and a little more either side of the line.
        for (float off : {-1.3f, 0.0f, 1.3f}) {
            const Vec3 from = a + side * off;
            engine::Collider* c = Cast(from, b - a, glm::length(b - a), false);
            if (c) {
                EXPECT_NE(c->gameObject().tag(), "hurdel")
                    << "the line runs into " << c->gameObject().Path() << " near " << Where(from);
            }
        }
    }
}

TEST_P(LevelContent, VolumesComeInOrderAlongTheLine) {
    // Every pair opens and closes in turn along the line: slow motion round each stunt jump,
    // boost round each boosted ramp, the grip aid off over each gap and back on after it.
    const struct {
        const char* open;
        const char* close;
        bool startsOpen;
    } pairs[] = {{"start_stunt", "End_stunt", false},
                 {"stuntpos", "stuntposend", false},
                 {"tiregripon", "tiregripoff", true}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.open);
        std::multimap<size_t, bool> events;  // station, opens
        for (GameObject* o : Tagged(pair.open))
            events.emplace(StationOf(o->transform().position()), true);
        for (GameObject* o : Tagged(pair.close))
            events.emplace(StationOf(o->transform().position()), false);
        bool open = false;
        bool first = true;
        for (const auto& [station, opens] : events) {
            if (first && pair.startsOpen) {
                EXPECT_TRUE(opens) << "the level switches the grip aid on first";
                EXPECT_LE(station, 1u);
            } else {
                EXPECT_NE(opens, open) << "two in a row at " << Where(points_[station]);
            }
            open = opens;
            first = false;
        }
        // Stunt and boost end before the finish; the grip aid is left on.
        EXPECT_EQ(open, pair.startsOpen) << "the last volume leaves the wrong state";
    }
    EXPECT_FALSE(Tagged("Fail").empty());
    for (GameObject* fail : Tagged("Fail")) {
        auto* box = fail->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelContent, ::testing::Range(0, 20), [](const auto& info) {
    return "Level" + std::string(info.param < 10 ? "0" : "") + std::to_string(info.param);
});

// ---------------------------------------------------------------------------------- driving

// What the car does on entering the level's volumes, as far as driving is concerned: the stunt
// view holds the car straight and level in the air, the boost raises the engine's limits, the
// grip aid comes and goes; a Fail volume means the car was lost.
class VolumeResponse : public engine::Component {
  public:
    bool fell = false;
    int hurdleHits = 0;

    void OnTriggerEnter(engine::Collider& other) override {
        const std::string& tag = other.gameObject().tag();
        auto* body = gameObject().GetComponent<engine::Rigidbody>();
        auto* car = gameObject().GetComponent<engine::VehicleController>();
        auto* grip = gameObject().GetComponent<VRO_HandleTyreGrip>();
        using C = engine::RigidbodyConstraints;
        if (tag == "start_stunt") body->SetConstraints(C::FreezeRotationY | C::FreezeRotationZ);
        if (tag == "End_stunt") body->SetConstraints(C::None);
        if (tag == "stuntpos") {
            car->maxEngineRPM = 1000000.0f;
            car->engineTorque = 12000.0f;
            car->maxSpeed = 1000.0f;
            body->SetConstraints(C::FreezeRotationY);
        }
        if (tag == "stuntposend") {
            car->maxEngineRPM = 12000.0f;
            car->engineTorque = 8000.0f;
            car->maxSpeed = 250.0f;
            body->SetConstraints(C::None);
        }
        if (tag == "tiregripon") grip->SetEnabled(true);
        if (tag == "tiregripoff") grip->SetEnabled(false);
        if (tag == "Fail") fell = true;
    }
    void OnCollisionEnter(engine::Collision& c) override {
        if (c.gameObject().tag() == "hurdel") ++hurdleHits;
    }
};

class LevelDrive : public ContentFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LevelDrive, StockCarFollowingTheLineReachesTheEnding) {
    const int level = GetParam();
    GameObject* stage = Load(StageOf(level));
    GameObject* content = Load(LevelFile(level));
    const bool mega = KindOfLevel(level) == LevelKind::MegaRamp;
    // Car 0 is everyone's first car, in the variant its level kind drives.
    GameObject* car = Load(mega ? "prefabs/cars/car_00.json" : "prefabs/cars/car_00_other.json");
    ASSERT_TRUE(stage && content && car);
    engine::VehicleController::finishRequest = false;

    engine::Transform* start = stage->transform().Find("Track/StartPad/CarStart");
    ASSERT_NE(start, nullptr);
    car->transform().SetPositionAndRotation(start->position() - Vec3(0, kLineLift - 0.05f, 0),
                                            engine::Quat(1, 0, 0, 0));
    auto& controls = *car->GetComponent<engine::VehicleController>();
    auto& body = *car->GetComponent<engine::Rigidbody>();
    if (level == 6 || level == 7) {  // the heavy, retuned car of these two levels
        controls.maxEngineRPM = 10000.0f;
        controls.maxSpeed = 200.0f;
        controls.engineTorque = 6000.0f;
        body.SetMass(3000.0f);
    }
    controls.externalControl = true;
    car->AddComponent<VRO_HandleTyreGrip>().SetEnabled(false);
    auto& volumes = car->AddComponent<VolumeResponse>();

    // Down the stage's centre to its exit, then along the level's line.
    LineFollower driver;
    for (float z = start->position().z; z < -5.0f; z += 15.0f) {
        driver.Add({0.0f, 0.0f, z}, mega ? 140.0f : 80.0f);
    }
    auto* line = content->GetComponent<RacingLine>();
    ASSERT_NE(line, nullptr);
    for (size_t i = 0; i < line->points.size(); ++i)
        driver.Add(line->WorldPoint(i), line->SpeedAt(i));
    engine::Transform* end = content->transform().Find("Finish/LevelComplete");
    if (!end) end = content->transform().Find("Finish/FinishBay");
    ASSERT_NE(end, nullptr);
    const Vec3 goal = end->position();

    constexpr double kFrame = 1.0 / 60.0;
    bool arrived = false;
    double t = 0.0;
    for (; t < 300.0 && !arrived && !volumes.fell; t += kFrame) {
        const auto input = driver.Drive(car->transform().position(), car->transform().forward(),
                                        glm::length(body.velocity()));
        controls.SetInput(input.gas, input.brake, input.steer);
        engine_.Frame(kFrame);
        const Vec3 p = car->transform().position();
        // The bay stops the car dead as it enters, a few metres short of its centre.
        arrived = (glm::length(glm::vec2(p.x - goal.x, p.z - goal.z)) < 6.0f &&
                   std::abs(p.y - goal.y) < 5.0f) ||
                  body.isKinematic();
    }
    EXPECT_TRUE(arrived) << (volumes.fell ? "lost the car" : "did not get there") << " after "
                         << std::lround(t) << " s at " << Where(car->transform().position())
                         << ", following the line from point " << driver.station();
    EXPECT_EQ(volumes.hurdleHits, 0) << "the line runs into obstacles";
    engine::VehicleController::finishRequest = false;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDrive, ::testing::Range(0, 20), [](const auto& info) {
    return "Level" + std::string(info.param < 10 ? "0" : "") + std::to_string(info.param);
});


// ---------------------------------------------------------------------------------- falls

// A car that leaves the road anywhere, off either side or short into a jump's gap, must reach a
// Fail volume within half a second: the revive countdown starts from that volume.
class LevelFalls : public ContentFixture, public ::testing::WithParamInterface<int> {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kNoticedWithin = 0.5;

    void SetUp() override {
        const int level = GetParam();
        GameObject* stage = Load(StageOf(level));
        GameObject* content = Load(LevelFile(level));
        car_ = Load("prefabs/cars/car_00.json");
        ASSERT_TRUE(stage && content && car_);
        car_->GetComponent<engine::VehicleController>()->externalControl = true;
        volumes_ = &car_->AddComponent<VolumeResponse>();
        for (GameObject* root : {stage, content}) {
            auto* line = root->GetComponent<RacingLine>();
            ASSERT_NE(line, nullptr);
            for (size_t i = 0; i < line->points.size(); ++i) points_.push_back(line->WorldPoint(i));
        }
    }

    // The height of the first solid surface under p within `depth`, if any.
    std::optional<float> SurfaceUnder(const Vec3& p, float depth) {
        float d = 0.0f;
        if (!Cast(p, {0, -1, 0}, depth, false, &d)) return std::nullopt;
        return p.y - d;
    }

    // Seconds of game time from letting the car go at rest at `at` (its wheels' height),
    // heading `forward`, to its first Fail volume; above kNoticedWithin when none came in time.
    // The car's own script may slow time down in a stunt volume on the way: a fall in slow
    // motion is as long in the game as any other.
    double FallTime(const Vec3& at, const Vec3& forward) {
        car_->transform().SetPositionAndRotation(at + Vec3(0, 0.05f, 0),
                                                 engine::LookRotation(forward, {0, 1, 0}));
        auto& body = *car_->GetComponent<engine::Rigidbody>();
        body.SetVelocity(Vec3(0.0f));
        body.SetAngularVelocity(Vec3(0.0f));
        volumes_->fell = false;
        const double start = engine::Time::time();
        for (int frame = 0; frame < 600 && !volumes_->fell; ++frame) engine_.Frame(kFrame);
        return volumes_->fell ? engine::Time::time() - start : 1e9;
    }

    GameObject* car_ = nullptr;
    VolumeResponse* volumes_ = nullptr;
    std::vector<Vec3> points_;
};

TEST_P(LevelFalls, ALeapOffTheRoadIsNoticedWithinHalfASecond) {
    int tried = 0;
    for (size_t i = 0; i + 1 < points_.size(); i += 3) {
        const Vec3 p = points_[i];
        Vec3 forward = points_[i + 1] - p;
        forward.y = 0.0f;
        if (glm::length(forward) < 0.5f) continue;
        forward = glm::normalize(forward);
        const Vec3 side = glm::cross(forward, Vec3(0, 1, 0));
        // Rays down a ramp's triangles can slip through an edge between two of them, so a
        // place counts as road when any of three rays close together meets it.
        const auto road = [&](const Vec3& at, float depth) {
            for (float f : {-0.3f, 0.0f, 0.3f})
                if (SurfaceUnder(at + forward * f, depth)) return true;
            return false;
        };
        const float height = p.y - kLineLift;
        if (road(p + Vec3(0, 1, 0), 3.0f)) {
            // Off either edge: the car's near side just past the kerb.
            for (float sign : {1.0f, -1.0f}) {
                float out = 0.0f;
                while (out < 40.0f && road(p + side * (sign * out) + Vec3(0, 1, 0), 3.0f))
                    out += 0.25f;
                const Vec3 from = p + side * (sign * (out + 1.2f));
                const double t = FallTime({from.x, height, from.z}, forward);
                EXPECT_LE(t, kNoticedWithin) << "off the road at " << Where(p) << " to the "
                                             << (sign > 0 ? "left" : "right");
                ++tried;
            }
        } else if (!SurfaceUnder(p, 20.0f)) {
            // Over a gap: short of the landing, at the height where it starts (its base may
            // show a sliver lower down first).
            std::optional<float> landing;
            float ahead = 0.5f;
            for (; ahead < 80.0f && !landing; ahead += 0.5f)
                landing = SurfaceUnder(p + forward * ahead, 30.0f);
            ASSERT_TRUE(landing) << "no landing after " << Where(p);
            for (float more = 0.5f; more <= 2.0f; more += 0.5f)
                if (const auto y = SurfaceUnder(p + forward * (ahead + more), 30.0f))
                    landing = std::max(*landing, *y);
            const double t = FallTime({p.x, *landing, p.z}, forward);
            EXPECT_LE(t, kNoticedWithin) << "short of the landing at " << Where(p);
            ++tried;
        }
    }
    EXPECT_GT(tried, 30);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFalls, ::testing::Range(0, 20), [](const auto& info) {
    return "Level" + std::string(info.param < 10 ? "0" : "") + std::to_string(info.param);
});

}  // namespace
