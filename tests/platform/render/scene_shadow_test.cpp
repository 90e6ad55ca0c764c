#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scene_render_fixture.h"

namespace {

using engine::Vec3;
using render_test::Brightness;

constexpr glm::vec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr engine::RenderChoices kShadows{1000.0f, 1024};
constexpr engine::RenderChoices kNoShadows{1000.0f, 0};

// A board held up over the ground under a sun that shines towards the camera, so that the
// board's shadow falls on ground the camera sees in front of it.
class SceneShadow : public render_test::SceneRenderTest {
  protected:
    SceneShadow() {
        camera_ = &AddCamera({0.0f, 4.0f, -9.0f}, {0.0f, 0.5f, -1.0f});
        sun_ = &AddLight({50.0f, 150.0f, 0.0f});
        AddMesh("plane", {0, 0, 0}, {30, 1, 30}, kGrey);
        board_ = &AddMesh("cube", kBoard, {2.0f, 0.2f, 2.0f}, kGrey);
    }
    // Where the sun's ray through the board's centre meets the ground.
    Vec3 ShadowSpot() const {
        const Vec3 along = sun_->transform().forward();
        return kBoard - along * (kBoard.y / along.y);
    }
    static constexpr Vec3 kBoard{0.0f, 1.6f, 0.0f};
    const Vec3 kOpenGround{-4.0f, 0.0f, -3.0f};

    engine::Camera* camera_;
    engine::Light* sun_;
    engine::GameObject* board_;
};

TEST_F(SceneShadow, ACasterDarkensTheGroundUnderItAndNothingElse) {
    Draw(kNoShadows);
    const int spotLit = Brightness(PixelOf(*camera_, ShadowSpot()));
    const int openLit = Brightness(PixelOf(*camera_, kOpenGround));
    const int topLit = Brightness(PixelOf(*camera_, kBoard + Vec3(0.0f, 0.1f, 0.0f)));
    EXPECT_NEAR(spotLit, openLit, 6);

    const engine::RenderStats stats = Draw(kShadows);
    EXPECT_GE(stats.shadowCasters, 2);  // the board and the ground plane
    const int spot = Brightness(PixelOf(*camera_, ShadowSpot()));
    EXPECT_LT(spot, spotLit * 3 / 4) << "lit " << spotLit << ", shadowed " << spot;
    // Lit faces do not shadow themselves: open ground and the board's top stay as they were.
    EXPECT_NEAR(Brightness(PixelOf(*camera_, kOpenGround)), openLit, 6);
    EXPECT_NEAR(Brightness(PixelOf(*camera_, kBoard + Vec3(0.0f, 0.1f, 0.0f))), topLit, 6);
    // The sky's share of the light stays in the shadow.
    EXPECT_GT(spot, spotLit / 4);
}

// Each case changes the board so that it must not cast.
struct NoCastCase {
    const char* name;
    std::function<void(engine::GameObject& board)> change;
};

class SceneShadowNoCast : public SceneShadow, public ::testing::WithParamInterface<NoCastCase> {};

TEST_P(SceneShadowNoCast, LeavesTheGroundLit) {
    Draw(kNoShadows);
    const int lit = Brightness(PixelOf(*camera_, ShadowSpot()));
    GetParam().change(*board_);
    Draw(kShadows);
    EXPECT_NEAR(Brightness(PixelOf(*camera_, ShadowSpot())), lit, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneShadowNoCast,
    ::testing::Values(NoCastCase{"CastShadowsOff",
                                 [](engine::GameObject& b) {
                                     b.GetComponent<engine::MeshRenderer>()->castShadows = false;
                                 }},
                      NoCastCase{"SeeThrough",
                                 [](engine::GameObject& b) {
                                     b.GetComponent<engine::MeshRenderer>()->color.a = 0.0f;
                                 }},
                      NoCastCase{"Inactive", [](engine::GameObject& b) { b.SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneShadow, ACasterOutOfTheCamerasViewStillCastsIntoIt) {
    // Looking down at the board's shadow, the board high above the top of the view.
    board_->transform().SetPosition({0.0f, 3.0f, 0.5f});
    const Vec3 along = sun_->transform().forward();
    const Vec3 spot = Vec3(0.0f, 3.0f, 0.5f) - along * (3.0f / along.y);
    camera_->transform().SetPosition(spot + Vec3(0.0f, 1.2f, -2.0f));
    camera_->transform().LookAt(spot);
    Draw(kNoShadows);
    const int lit = Brightness(PixelOf(*camera_, spot));
    const engine::RenderStats stats = Draw(kShadows);
    EXPECT_EQ(stats.objectsDrawn, 1);  // the ground only
    EXPECT_LT(Brightness(PixelOf(*camera_, spot)), lit * 3 / 4);
}

TEST_F(SceneShadow, ASizeTheDriverRefusesDrawsWithoutShadowsAndWithoutAnError) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    Draw(kNoShadows);
    const int lit = Brightness(PixelOf(*camera_, ShadowSpot()));
    const engine::RenderStats stats = Draw({1000.0f, largest * 2});
    EXPECT_EQ(stats.shadowCasters, 0);
    EXPECT_NEAR(Brightness(PixelOf(*camera_, ShadowSpot())), lit, 6);
    // And back to a size it can make.
    Draw(kShadows);
    EXPECT_LT(Brightness(PixelOf(*camera_, ShadowSpot())), lit * 3 / 4);
}

}  // namespace
