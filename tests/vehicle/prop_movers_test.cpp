/*
 * Runs small motion components on a hand-stepped engine and compares the resulting transforms,
 * texture offsets and fill amounts with values worked out from their speeds. The fixture makes a
 * fresh engine and scene for each test, and the tests add a component to an object, run a known
 * number of frames and read the result. Several tests also halve the time scale to show that the
 * motion follows game time.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/ui/image.h"
#include "vehicle/camorbit.h"
#include "vehicle/fill1.h"
#include "vehicle/rotate.h"
#include "vehicle/rotate_y.h"
#include "vehicle/water_move_eft.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kTol = 1e-3f;

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

class MoverTest : public ::testing::Test {
  protected:
    MoverTest() : e_({}) { scene_ = &e_.CreateEmptyScene("t"); }
    // At the default step 50 frames make one second of real time.
    void Run(int frames, double dt = 0.02) {
        for (int i = 0; i < frames; ++i) e_.Frame(dt);
    }
    engine::Engine e_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(MoverTest, RotateSpinsAboutTheObjectsOwnAxes) {
    GameObject& o = scene_->CreateObject("Spinner");
    o.transform().SetEulerAngles({0.0f, 0.0f, 90.0f});  // lying on its side
    // The quarter turn about z points the object's up along the world's x axis, so a spin about
    // the world's vertical would carry it away while a spin about its own does not.
    const Vec3 up = o.transform().up();
    o.AddComponent<rotate>().axis = {0.0f, 90.0f, 0.0f};
    Run(50);  // one second
    // Its own vertical lies along the world's x axis and stays there; the front turns a
    // quarter about it.
    ExpectNear(o.transform().up(), up);
    EXPECT_NEAR(glm::dot(o.transform().forward(), engine::kForward), 0.0f, kTol);
    // The absolute value accepts either turning direction; only the axis matters here.
    ExpectNear(glm::abs(o.transform().forward()), {0.0f, 1.0f, 0.0f});
}

TEST_F(MoverTest, RotateFollowsGameTime) {
    GameObject& o = scene_->CreateObject("Spinner");
    o.AddComponent<rotate>().axis = {0.0f, 45.0f, 0.0f};
    e_.clocks().SetTimeScale(0.5f);
    Run(100);  // two real seconds, one of game time
    EXPECT_NEAR(o.transform().eulerAngles().y, 45.0f, kTol);
}

TEST_F(MoverTest, CapitalRotateSpinsAHundredDegreesPerSecondAboutTheWorldVertical) {
    GameObject& o = scene_->CreateObject("Sign");
    o.transform().SetEulerAngles({10.0f, 30.0f, 0.0f});
    auto& spin = o.AddComponent<Rotate>();
    Run(50);
    // `angle` continues from the object's own heading: 30 degrees plus 100 in one second. The tilt
    // of 10 degrees is left as it was.
    EXPECT_NEAR(spin.angle.y, 130.0f, kTol);
    ExpectNear(o.transform().eulerAngles(), {10.0f, 130.0f, 0.0f});
}

TEST_F(MoverTest, CamOrbitCirclesItsTargetAtEighteenDegreesPerSecond) {
    GameObject& target = scene_->CreateObject("Car");
    target.transform().SetPosition({2.0f, 0.0f, 3.0f});
    GameObject& cam = scene_->CreateObject("Cam");
    cam.transform().SetPosition({12.0f, 4.0f, 3.0f});
    auto& orbit = cam.AddComponent<camorbit>();
    orbit.target = &target;
    EXPECT_FLOAT_EQ(orbit.speedMod, 0.9f);
    // 250 frames of 0.02 s at 18 degrees per second make 90 degrees, which takes the offset (10,
    // 4, 0) to (0, 4, 10) or (0, 4, -10).
    Run(250);  // five seconds: a quarter turn
    ExpectNear(orbit.point, {2.0f, 0.0f, 3.0f});
    const Vec3 offset = cam.transform().position() - orbit.point;
    EXPECT_NEAR(offset.y, 4.0f, kTol);
    // Wider than kTol, since the position is the sum of 250 small turns.
    EXPECT_NEAR(offset.x, 0.0f, 1e-2f);
    EXPECT_NEAR(std::abs(offset.z), 10.0f, 1e-2f);
    // Still facing the centre.
    const Vec3 toCentre = glm::normalize(orbit.point - cam.transform().position());
    EXPECT_NEAR(glm::dot(cam.transform().forward(), toCentre), 1.0f, kTol);
}

TEST_F(MoverTest, WaterScrollsDiagonallyWithGameTime) {
    GameObject& water = scene_->CreateObject("Water");
    auto& mesh = water.AddComponent<engine::MeshRenderer>();
    auto& scroll = water.AddComponent<Water_Move_eft>();
    Run(100);  // two seconds
    EXPECT_EQ(scroll.renderer(), &mesh);
    // Both readings fit a start of -1 and a loss of 0.1 per second: -1.2 after two seconds, then
    // -1.3 after two more at half speed.
    EXPECT_NEAR(scroll.offset.x, -1.2f, kTol);
    EXPECT_NEAR(scroll.offset.y, -1.2f, kTol);
    e_.clocks().SetTimeScale(0.5f);
    Run(100);  // one more second of game time
    EXPECT_NEAR(scroll.offset.x, -1.3f, kTol);
    EXPECT_NEAR(scroll.offset.y, -1.3f, kTol);
}

TEST_F(MoverTest, FillBarFillsAndStartsOver) {
    GameObject& bar = scene_->CreateObject("Bar");
    auto& image = bar.AddComponent<engine::Image>();
    image.SetFillAmount(0.0f);
    auto& fill = bar.AddComponent<fill1>();
    fill.my1 = &image;
    fill.Speed = 1.0f;
    // A full bar stays visible for one frame, and the next frame sets it to exactly 0 before
    // filling resumes.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f};
    for (float want : expected) {
        e_.Frame(0.25);
        EXPECT_FLOAT_EQ(image.fillAmount(), want);
    }
}

}  // namespace
