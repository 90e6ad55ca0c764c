/*
 * Drops a tagged body through a wide trigger volume in a real physics world and watches what the
 * fail script does to the objects wired into its fields. For the player, controls, camera and
 * sound go at once and the caption appears, while the fail panel and the near-stop of game time
 * follow after a delay. The fixture builds the scene; the tests differ in the tag dropped and the
 * seconds run.
 */
#include "vehicle/vro_fail_script.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using engine::GameObject;

class FailZoneTest : public ::testing::Test {
  protected:
    FailZoneTest() : e_({}) {
        e_.AddService<engine::PhysicsWorld>(e_);
        scene_ = &e_.CreateEmptyScene("t");
        panel_ = &scene_->CreateObject("FailPanel");
        // Panel and caption start hidden, so finding them active later proves that the script
        // showed them.
        panel_->SetActive(false);
        caption_ = &scene_->CreateObject("FailText");
        caption_->SetActive(false);
        controls_ = &scene_->CreateObject("RcPanel");
        camera_ = &scene_->CreateObject("Camera").AddComponent<engine::VehicleCamera>();

        GameObject& zone = scene_->CreateObject("FailZone");
        zone.transform().SetPosition({0.0f, -5.0f, 0.0f});
        auto& volume = zone.AddComponent<engine::BoxCollider>();
        volume.size = {50.0f, 2.0f, 50.0f};
        volume.isTrigger = true;
        fail_ = &zone.AddComponent<VRO_FailScript>();
        fail_->FailPanel = panel_;
        fail_->FailText = caption_;
        fail_->rcpanel = controls_;
        fail_->rccam = &camera_->gameObject();
    }

    GameObject& Faller(const std::string& tag) {
        GameObject& o = scene_->CreateObject(tag);
        o.SetTag(tag);
        o.transform().SetPosition({0.0f, 2.0f, 0.0f});
        o.AddComponent<engine::Rigidbody>().SetMass(1000.0f);
        o.AddComponent<engine::BoxCollider>();
        return o;
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50.0 + 0.5); ++i) e_.Frame(0.02);
    }

    engine::Engine e_;
    engine::Scene* scene_ = nullptr;
    GameObject* panel_ = nullptr;
    GameObject* caption_ = nullptr;
    GameObject* controls_ = nullptr;
    engine::VehicleCamera* camera_ = nullptr;
    VRO_FailScript* fail_ = nullptr;
};

TEST_F(FailZoneTest, ThePlayerFallingInEndsTheLevelAfterFiveSeconds) {
    Faller("Player");
    Run(1.5);  // falls about 7 m into the zone
    EXPECT_FALSE(controls_->activeSelf());
    EXPECT_TRUE(caption_->activeSelf());
    EXPECT_FALSE(camera_->enabled());
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_EQ(e_.clocks().timeScale(), 1.0f);
    // The body enters after roughly 1.1 s of falling, so a five-second delay is over near 6.1 s,
    // within the 6.5 s run by this point.
    Run(5.0);
    EXPECT_TRUE(panel_->activeSelf());
    EXPECT_FLOAT_EQ(e_.clocks().timeScale(), 0.001f);
}

TEST_F(FailZoneTest, OtherObjectsFallThroughUnnoticed) {
    Faller("Untagged");
    // Longer than the fall and the delay together, so a panel that came late would be caught too.
    Run(7.0);
    EXPECT_TRUE(controls_->activeSelf());
    EXPECT_FALSE(caption_->activeSelf());
    EXPECT_TRUE(camera_->enabled());
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_EQ(e_.clocks().timeScale(), 1.0f);
}

}  // namespace
