/*
 * Checks the camera maths: projecting world points to pixels, the view and projection matrices,
 * sphere culling and the choice of the active camera. Nothing is drawn. Each test puts cameras
 * into an empty scene, calls the functions directly and compares the results with simple
 * trigonometry. Cameras look along their own +Z, while view space looks down -Z, and pixels count
 * from the top left corner.
 */
#include "platform/render/camera_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"

namespace {

using engine::Vec3;

class CameraProjection : public ::testing::Test {
  protected:
    CameraProjection() : scene_(engine_.CreateEmptyScene("camera")) {}

    engine::Camera& AddCamera(const std::string& name, const Vec3& position = Vec3(0.0f),
                              const Vec3& euler = Vec3(0.0f)) {
        engine::GameObject& object = scene_.CreateObject(name);
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(euler);
        return object.AddComponent<engine::Camera>();
    }

    // Has to stay declared before scene_: members are initialised in declaration order, and scene_
    // refers to a scene that this engine creates.
    engine::Engine engine_{{.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false}};
    engine::Scene& scene_;
};

TEST_F(CameraProjection, WorldPointsLandWhereTheCameraSeesThem) {
    engine::Camera& camera = AddCamera("Camera");  // at the origin, looking along +Z
    camera.fieldOfView = 60.0f;
    // The field of view is the vertical angle. At 10 m half of 60 degrees reaches 10 * tan(30°) =
    // 5.77 m up, and the 320 x 180 aspect widens that to 10.26 m sideways.
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f));
    const float halfWidth = halfHeight * 320.0f / 180.0f;
    // Doubling the distance halves the offset from the centre: the point on the right edge at 10 m
    // lands at 160 + 80 = 240 at 20 m. Points behind the eye or level with it have no pixel.
    const struct {
        const char* name;
        Vec3 world;
        std::optional<glm::vec2> pixel;
    } cases[] = {
        {"straight ahead", {0, 0, 10}, glm::vec2(160, 90)},
        {"right edge", {halfWidth, 0, 10}, glm::vec2(320, 90)},
        {"left edge", {-halfWidth, 0, 10}, glm::vec2(0, 90)},
        {"top edge", {0, halfHeight, 10}, glm::vec2(160, 0)},
        {"bottom edge", {0, -halfHeight, 10}, glm::vec2(160, 180)},
        {"half way right, further", {halfWidth, 0, 20}, glm::vec2(240, 90)},
        {"behind", {0, 0, -10}, std::nullopt},
        {"behind, off to the side", {5, 2, -0.5f}, std::nullopt},
        {"level with the eye", {5, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixel = engine::WorldToScreen(camera, c.world, 320, 180);
        // Must stop the test on a mismatch, because the comparisons below read both optionals.
        ASSERT_EQ(pixel.has_value(), c.pixel.has_value());
        if (!pixel) continue;
        EXPECT_NEAR(pixel->x, c.pixel->x, 0.01f);
        EXPECT_NEAR(pixel->y, c.pixel->y, 0.01f);
    }
}

TEST_F(CameraProjection, FollowsTheCamerasPlaceAndTurn) {
    // Turned to look along -X: the world's +Z is then on the right.
    engine::Camera& camera = AddCamera("Camera", {10, 2, 0}, {0, -90, 0});
    const auto centre = engine::WorldToScreen(camera, {0, 2, 0}, 320, 180);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 160.0f, 0.01f);
    EXPECT_NEAR(centre->y, 90.0f, 0.01f);
    const auto right = engine::WorldToScreen(camera, {0, 2, 3}, 320, 180);
    ASSERT_TRUE(right);
    EXPECT_GT(right->x, 200.0f);
    // This point lies 10 m behind the turned camera.
    EXPECT_FALSE(engine::WorldToScreen(camera, {20, 2, 0}, 320, 180));
}

TEST_F(CameraProjection, TheViewLooksDownMinusZAndIgnoresScale) {
    engine::GameObject& rig = scene_.CreateObject("Rig");
    // The camera inherits this scale from its parent. If it leaked into the view matrix, the
    // distances below would be off by a factor of three.
    rig.transform().SetLocalScale(Vec3(3.0f));
    engine::GameObject& object = scene_.CreateObject("Camera", &rig.transform());
    object.transform().SetPosition({1, 2, 3});
    object.transform().LookAt(Vec3(1, 2, 13));
    const glm::mat4 view = engine::ViewMatrix(object.transform());
    const glm::vec4 ahead = view * glm::vec4(1, 2, 13, 1);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -10.0f, 1e-4f);
    // One unit right and one up from the eye at (1, 2, 3), so the view must give exactly 1 and 1,
    // neither mirrored nor scaled.
    const glm::vec4 rightUp = view * glm::vec4(2, 3, 3, 1);
    EXPECT_NEAR(rightUp.x, 1.0f, 1e-4f);
    EXPECT_NEAR(rightUp.y, 1.0f, 1e-4f);
}

TEST_F(CameraProjection, ClipPlanesMapToTheDepthRangeAndBadValuesStayFinite) {
    engine::Camera& camera = AddCamera("Camera");
    camera.nearClip = 0.5f;
    camera.farClip = 50.0f;
    const glm::mat4 projection = engine::ProjectionMatrix(camera, 16.0f / 9.0f);
    // The points are in view space, so what lies ahead has negative z. After the division by w the
    // near plane lands on -1 and the far plane on 1.
    const glm::vec4 nearPoint = projection * glm::vec4(0, 0, -0.5f, 1);
    const glm::vec4 farPoint = projection * glm::vec4(0, 0, -50.0f, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);

    // A zero angle, like the zero aspect passed below, would put a zero divisor into the usual
    // perspective formula, and the far plane lies behind the near one. The matrix must still hold
    // finite numbers.
    camera.fieldOfView = 0.0f;
    camera.nearClip = 0.0f;
    camera.farClip = -1.0f;
    const glm::mat4 odd = engine::ProjectionMatrix(camera, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(odd[c][r]));
}

TEST_F(CameraProjection, FrustumKeepsSpheresThatTouchTheView) {
    engine::Camera& camera = AddCamera("Camera");
    camera.farClip = 100.0f;
    // Projection times view takes world points to clip space, so the spheres can be tested in
    // world coordinates.
    const engine::Frustum frustum(engine::ProjectionMatrix(camera, 1.0f) *
                                  engine::ViewMatrix(camera.transform()));
    // The 30 degrees are half the default field of view, which this test does not set. With an
    // aspect of 1 the same edge, about 11.55, serves for the top as well.
    const float edge = 20.0f * std::tan(glm::radians(30.0f));  // the right edge at z = 20
    const struct {
        Vec3 centre;
        float radius;
        bool visible;
    } cases[] = {
        {{0, 0, 20}, 1, true},         {{0, 0, -5}, 1, false},        {{0, 0, -5}, 6, true},
        {{edge + 2, 0, 20}, 1, false}, {{edge + 2, 0, 20}, 3, true},  {{0, 0, 110}, 5, false},
        {{0, 0, 110}, 15, true},       {{0, edge + 2, 20}, 1, false},
    };
    // A centre 2 m outside the slanted side plane is 2 * cos(30°) = 1.73 m away from it, so radius
    // 1 misses and radius 3 touches. Past the far plane at 100, a sphere at 110 needs a radius of
    // more than 10.
    for (const auto& c : cases)
        EXPECT_EQ(frustum.IntersectsSphere(c.centre, c.radius), c.visible)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
}

TEST_F(CameraProjection, TheActiveCameraIsTheFirstLiveOneActiveSceneFirst) {
    EXPECT_EQ(engine::FindActiveCamera(engine_), nullptr);

    engine::Camera& kept = AddCamera("Kept");
    // Takes this camera out of the active scene's own objects, so it serves as the fallback while
    // that scene has no live camera.
    engine_.DontDestroyOnLoad(kept.gameObject());
    EXPECT_EQ(engine::FindActiveCamera(engine_), &kept);

    engine::Camera& disabled = AddCamera("Disabled");
    disabled.SetEnabled(false);
    engine::Camera& inactive = AddCamera("Inactive");
    inactive.gameObject().SetActive(false);
    engine::GameObject& hiddenRig = scene_.CreateObject("HiddenRig");
    engine::GameObject& under = scene_.CreateObject("Under", &hiddenRig.transform());
    under.AddComponent<engine::Camera>();
    // The camera below is itself enabled on an object that was never switched off. The inactive
    // parent alone rules it out.
    hiddenRig.SetActive(false);
    EXPECT_EQ(engine::FindActiveCamera(engine_), &kept);

    engine::Camera& live = AddCamera("Live");
    AddCamera("Later");
    // A live camera in the active scene wins over the kept one although that was created first,
    // and over the one added after it.
    EXPECT_EQ(engine::FindActiveCamera(engine_), &live);
    disabled.SetEnabled(true);
    // Order goes by place in the scene, not by when a camera was enabled: this one was added
    // before the live one, so it takes over.
    EXPECT_EQ(engine::FindActiveCamera(engine_), &disabled);
}

}  // namespace
