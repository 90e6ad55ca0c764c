#include "platform/render/scene_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scene_render_fixture.h"

namespace {

using engine::Vec3;
using render_test::Brightness;
using render_test::kHeight;
using render_test::kWidth;
using render_test::RedDominant;

// Red and blue each have one strong channel and two weak ones, so they stay distinguishable by
// ratio after lighting.
constexpr glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kBlue{0.1f, 0.1f, 0.9f, 1.0f};
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// A red cube on a grey ground under the sun, seen from behind and above.
class SceneRender : public render_test::SceneRenderTest {
  protected:
    SceneRender() {
        // Aimed at the red cube's centre, so that point lands in the middle of the picture.
        camera_ = &AddCamera({0.0f, 3.0f, -8.0f}, {0.0f, 0.5f, 0.0f});
        camera_->backgroundColor = {0.1f, 0.2f, 0.7f, 1.0f};
        AddLight({50.0f, -30.0f, 0.0f});
    }
    engine::GameObject& Ground() { return AddMesh("plane", {0, 0, 0}, {20, 1, 20}, kGrey); }
    // The cube is one unit wide about its centre, so at height 0.5 it stands on the ground.
    engine::GameObject& RedCube() { return AddMesh("cube", {0, 0.5f, 0}, Vec3(1.0f), kRed); }

    engine::Camera* camera_;
};

TEST_F(SceneRender, DrawsACubeInItsColourOnTheGroundAgainstTheBackground) {
    Ground();
    RedCube();
    const auto stats = Draw();
    EXPECT_EQ(stats.objectsDrawn, 2);
    EXPECT_EQ(stats.objectsCulled, 0);
    EXPECT_EQ(stats.drawCalls, 2);  // one per mesh; no sky in this scene

    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {0, 0.5f, 0})));
    // A point well clear of the cube, whose sides are at 0.5. Red and blue may differ by 30
    // because the light can tint the grey.
    const glm::ivec3 ground = PixelOf(*camera_, {3.0f, 0.0f, -3.0f});
    EXPECT_NEAR(ground.r, ground.b, 30);
    EXPECT_GT(ground.r, 60);
    // The top corner looks above the horizon, past everything: the camera's background.
    EXPECT_LE(render_test::Difference(Pixel(0, 0), render_test::Bytes({0.1f, 0.2f, 0.7f})), 1);
}

TEST_F(SceneRender, ARampReadsAgainstTheFlatRoadInTheSameColour) {
    // A low sun strikes the flat road at a shallow angle and a slope facing it more squarely,
    // which is what separates two surfaces of the same colour.
    scene_->Find("Sun")->transform().SetEulerAngles({30.0f, 0.0f, 0.0f});
    camera_->transform().SetPosition({0.0f, 4.0f, -10.0f});
    camera_->transform().LookAt(Vec3(0.0f, 0.0f, 2.0f));
    AddMesh("plane", {0, 0, 0}, {6, 1, 30}, kGrey);
    AddMesh("wedge", {0, 0, 4}, {4, 2, 4}, kGrey);
    Draw();
    // The wedge covers z from 2 to 6, so z = -2 is open road. The slope is sampled at half its
    // height of 2, above the middle of its length.
    const int road = Brightness(PixelOf(*camera_, {0.0f, 0.0f, -2.0f}));
    const int slope = Brightness(PixelOf(*camera_, {0.0f, 1.0f, 4.0f}));
    EXPECT_GT(slope - road, 45) << "road " << road << ", slope " << slope;
}

TEST_F(SceneRender, TurningTheWholeWorldTurnsNothingInThePicture) {
    // Sun, camera, road and ramp under one root: the light each face gets must not change when
    // the root turns about the vertical (the sky's share of the light depends on which way is
    // up), which it would if normals turned differently from the faces.
    engine::GameObject& world = scene_->CreateObject("World");
    // Sun and camera must turn with the scene. If either stayed behind, the picture would change
    // for reasons that have nothing to do with normals.
    for (const char* name : {"Sun", "Camera"})
        scene_->Find(name)->transform().SetParent(&world.transform());
    AddMesh("plane", {0, 0, 0}, {6, 1, 30}, kGrey, &world.transform());
    engine::GameObject& ramp = AddMesh("wedge", {2, 0, 4}, {4, 2, 4}, kGrey, &world.transform());
    ramp.transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    Draw();
    // A copy, because the next Draw replaces image_.
    const engine::PixelImage before = image_;
    for (const Vec3 turn : {Vec3(0, 90, 0), Vec3(0, 200, 0), Vec3(0, 315, 0)}) {
        // Sets the angle outright instead of adding to it, so each turn is compared with the same
        // unturned first frame.
        world.transform().SetEulerAngles(turn);
        Draw();
        const Vec3 points[] = {{0, 0, -2}, {2, 1, 4}, {4, 0.5f, 4}};
        for (const Vec3& local : points) {
            // The points are in the root's own space. Carrying them through the turned root gives
            // world positions that the equally turned camera should project to the same pixels as
            // before.
            const Vec3 at = world.transform().TransformPoint(local);
            const auto pixel = engine::WorldToScreen(*camera_, at, kWidth, kHeight);
            ASSERT_TRUE(pixel);
            const size_t i =
                (static_cast<size_t>(pixel->y) * kWidth + static_cast<size_t>(pixel->x)) * 4;
            // Reads the first frame at the pixel found in the turned world, so both colours come
            // from the same spot on screen. The tolerance of 2 leaves room for rounding in the
            // rotated matrices.
            const glm::ivec3 was(before.rgba[i], before.rgba[i + 1], before.rgba[i + 2]);
            EXPECT_LE(render_test::Difference(PixelOf(*camera_, at), was), 2)
                << "turn " << turn.x << " " << turn.y << " " << turn.z << ", point " << local.x
                << " " << local.y << " " << local.z;
        }
    }
}

TEST_F(SceneRender, WorldMatricesPlaceRotateAndScaleThroughParents) {
    camera_->transform().SetPosition({0.0f, 10.0f, -10.0f});
    camera_->transform().LookAt(Vec3(1.0f, 0.5f, 0.0f));
    engine::GameObject& parent = scene_->CreateObject("Parent");
    parent.transform().SetPosition({1.0f, 0.5f, 0.0f});
    parent.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    parent.transform().SetLocalScale(Vec3(2.0f));
    // A beam along the parent's X, which the turn lays along world Z, twice as long.
    AddMesh("cube", {0, 0, 0}, {6.0f, 0.4f, 0.4f}, kRed, &parent.transform());
    Draw();
    // The beam's length of 6 doubles under the parent to 12, so it runs from z = -6 to 6. The ends
    // at 5 are hit only if the parent's scale is applied as well as its turn; unscaled, the beam
    // would stop at 3.
    for (float z : {-5.0f, 0.0f, 5.0f})
        EXPECT_TRUE(RedDominant(PixelOf(*camera_, {1.0f, 0.5f, z}))) << "z " << z;
    // Unturned, the beam would reach x = 7 and cover this point, so it shows that the rotation was
    // applied.
    EXPECT_FALSE(RedDominant(PixelOf(*camera_, {4.0f, 0.5f, 0.0f})));
}

TEST_F(SceneRender, MirroredObjectsKeepTheirOutsideFaces) {
    // One negative scale reverses the winding of the triangles, so face culling has to swap the
    // side it drops for this object.
    AddMesh("cube", {0, 0.5f, 0}, {-1.0f, 1.0f, 1.0f}, kRed);
    const auto stats = Draw();
    EXPECT_EQ(stats.objectsDrawn, 1);
    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {0, 0.5f, 0})));
}

TEST_F(SceneRender, SeeThroughObjectsBlendOverWhatIsBehind) {
    RedCube();
    AddMesh("cube", {0, 0.5f, -2.0f}, Vec3(1.2f), {0.1f, 0.1f, 0.9f, 0.5f});
    const auto stats = Draw();
    EXPECT_EQ(stats.objectsDrawn, 2);
    // Opaque blue has a red channel of about 26 before lighting, and the red cube has as little
    // blue. Both above 50 therefore needs a mix of the two.
    const glm::ivec3 mixed = PixelOf(*camera_, {0, 0.5f, 0});
    EXPECT_GT(mixed.r, 50);
    EXPECT_GT(mixed.b, 50);
}

TEST_F(SceneRender, CullsWhatTheCameraCannotSeeButNotLargeObjectsReachingIntoView) {
    // Brings the far plane nearer than the cube at z = 200, which is 208 from the camera.
    camera_->farClip = 100.0f;
    RedCube();
    AddMesh("cube", {0, 0.5f, -20.0f}, Vec3(1.0f), kBlue);   // behind the camera
    AddMesh("cube", {0, 0.5f, 200.0f}, Vec3(1.0f), kBlue);   // beyond the far clip
    AddMesh("cube", {-100.0f, 0.5f, 0}, Vec3(1.0f), kBlue);  // far off to the left
    // Centred behind the camera, but it runs on under everything in view.
    AddMesh("plane", {0, 0, -60.0f}, {200, 1, 200}, {0.1f, 0.7f, 0.1f, 1.0f});
    const auto stats = Draw();
    // The red cube and the plane are drawn; the three blue cubes are culled.
    EXPECT_EQ(stats.objectsDrawn, 2);
    EXPECT_EQ(stats.objectsCulled, 3);
    // Near the bottom edge only the plane can be seen, so green here proves that it was really
    // drawn and not merely counted.
    const glm::ivec3 bottom = Pixel(kWidth / 2, kHeight - 3);
    EXPECT_GT(bottom.g, 2 * bottom.r);
}

TEST_F(SceneRender, ASquashedAndTurnedPieceIsKeptWhileAnyOfItReachesIntoView) {
    // At the origin with no rotation the camera looks along +Z, so an object's z is its depth and
    // can be compared directly with the far clip of 50.
    camera_->transform().SetPosition(Vec3(0.0f));
    camera_->transform().SetEulerAngles(Vec3(0.0f));
    camera_->farClip = 50.0f;
    // Stretched along Z after a 45 degree turn, the cube's corner reaches 2.83 m towards the
    // camera: further than the stretch of any single axis of the matrix.
    engine::GameObject& stretch = scene_->CreateObject("Stretch");
    // The stretch sits on the parent so that it acts after the child's turn. On the cube itself it
    // would act before the turn and give an ordinary rotated box.
    stretch.transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    engine::GameObject& piece = AddMesh("cube", Vec3(0.0f), Vec3(1.0f), kRed, &stretch.transform());
    piece.transform().SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
    // The corner reaches 0.707 * 4 = 2.83. A sphere built from the longest matrix axis, 2.92 *
    // 0.87 = 2.52, would begin at 52.6 - 2.52 = 50.08 and drop the first case, although its corner
    // is in view. The second case checks the other direction: a piece wholly beyond the clip must
    // still go.
    const struct {
        float z;
        int drawn;
    } cases[] = {{52.6f, 1}, {54.5f, 0}};  // the corner at 49.77 m, inside; at 51.67 m, beyond
    for (const auto& c : cases) {
        stretch.transform().SetPosition({0.0f, 0.0f, c.z});
        const auto stats = Draw();
        EXPECT_EQ(stats.objectsDrawn, c.drawn) << "at " << c.z;
    }
}

TEST_F(SceneRender, AThousandCubesTakeOneDrawCallPerMesh) {
    // The block's centres run from 0 to 9 on each axis, so 4.5 is its middle. The camera stands
    // far enough back for all thousand cubes to be in view, which the exact count needs.
    camera_->transform().SetPosition({4.5f, 6.0f, -22.0f});
    camera_->transform().LookAt(Vec3(4.5f, 4.5f, 4.5f));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = 0; z < 10; ++z) AddMesh("cube", Vec3(x, y, z), Vec3(0.5f), kRed);
    auto stats = Draw();
    EXPECT_EQ(stats.objectsDrawn, 1000);
    EXPECT_EQ(stats.drawCalls, 1);

    // The remainder and the whole division lay the pieces out in rows of ten: i = 37 goes to x =
    // 7, z = 3. Both extra layers lie clear of the block, at y = -2 and y = 11.
    for (int i = 0; i < 100; ++i) AddMesh("wedge", Vec3(i % 10, -2, i / 10), Vec3(0.5f), kGrey);
    for (int i = 0; i < 50; ++i) AddMesh("cylinder", Vec3(i % 10, 11, i / 10), Vec3(0.5f), kBlue);
    stats = Draw();
    // 1000 cubes, 100 wedges and 50 cylinders, with one call for each of the three meshes.
    EXPECT_EQ(stats.objectsDrawn, 1150);
    EXPECT_EQ(stats.drawCalls, 3);
}

TEST_F(SceneRender, ANoughtSizedViewportDrawsNothing) {
    RedCube();
    // Calls the renderer directly because the fixture's Draw has a fixed size. A height of zero
    // has no aspect ratio, so the frame has to end before a projection is built from it.
    const auto stats = renderer_->Draw(engine_, 0, 0);
    EXPECT_EQ(stats.objectsDrawn + stats.objectsCulled + stats.drawCalls, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each case puts a blue cube between the camera and the red one in a way that must not draw.
struct HiddenCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits, as
    // GoogleTest requires.
    const char* name;
    // Runs after the blue cube is created and before the only Draw, and may change the cube itself
    // or the scene around it.
    std::function<void(render_test::SceneRenderTest&, engine::GameObject& blue)> hide;
};

class SceneRenderHidden : public SceneRender, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(SceneRenderHidden, LeavesTheObjectOut) {
    RedCube();
    engine::GameObject& blue = AddMesh("cube", {0, 0.5f, -2.0f}, Vec3(1.5f), kBlue);
    // The blue cube is larger and nearer to the camera, so unless this call takes it out, it
    // covers the point checked below.
    GetParam().hide(*this, blue);
    const auto stats = Draw();
    // Count and colour are both checked: the object must be absent from the statistics as well as
    // from the picture.
    EXPECT_EQ(stats.objectsDrawn, 1);
    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {0, 0.5f, 0})));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneRenderHidden,
    ::testing::Values(
        HiddenCase{"Inactive", [](auto&, engine::GameObject& o) { o.SetActive(false); }},
        HiddenCase{"UnderAnInactiveParent",
                   [](auto&, engine::GameObject& o) {
                       // The cube's own active flag stays on, so only the parent's state can hide
                       // it. The new parent has no offset, turn or scale, so attaching the cube
                       // does not move it.
                       engine::GameObject& parent = o.scene().CreateObject("Parent");
                       o.transform().SetParent(&parent.transform());
                       parent.SetActive(false);
                   }},
        HiddenCase{"RendererDisabled",
                   [](auto&, engine::GameObject& o) {
                       // The object stays active here; only its renderer component is switched
                       // off.
                       o.GetComponent<engine::MeshRenderer>()->SetEnabled(false);
                   }},
        HiddenCase{"WithoutAMeshFilter",
                   [](auto&, engine::GameObject& o) {
                       // Takes the prepared cube out, then puts an object with a renderer but no
                       // mesh in its place, so the bare object is the one being tested.
                       o.SetActive(false);
                       engine::GameObject& bare = o.scene().CreateObject("Bare");
                       bare.transform().SetPosition({0, 0.5f, -2.0f});
                       bare.AddComponent<engine::MeshRenderer>().color = kBlue;
                   }},
        HiddenCase{"ScaledToNothing",
                   [](auto&, engine::GameObject& o) { o.transform().SetLocalScale(Vec3(0.0f)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same blue cube drawn as it is: proof that each case above would have covered the red one.
TEST_F(SceneRender, AnObjectInFrontCoversTheOneBehind) {
    RedCube();
    AddMesh("cube", {0, 0.5f, -2.0f}, Vec3(1.5f), kBlue);
    Draw();
    // Aims at the red cube's centre, but the line of sight meets the blue cube first.
    const glm::ivec3 front = PixelOf(*camera_, {0, 0.5f, 0});
    EXPECT_GT(front.b, 2 * front.r);
}

// Textures and broken asset files live in an assets folder of the test's own.
struct OwnAssets {
    render_test::TempDir assets;
};

class SceneRenderAssets : protected OwnAssets, public render_test::SceneRenderTest {
  protected:
    SceneRenderAssets() : render_test::SceneRenderTest(assets.path()) {
        camera_ = &AddCamera({0.0f, 3.0f, -8.0f}, {0.0f, 0.5f, 0.0f});
        AddLight({50.0f, -30.0f, 0.0f});
    }
    void Png(const std::string& name, glm::ivec3 colour) {
        // Sized up front: GCC 12 at -O3 takes growing an empty vector here for an overflow.
        const std::uint8_t pixel[] = {static_cast<std::uint8_t>(colour.r),
                                      static_cast<std::uint8_t>(colour.g),
                                      static_cast<std::uint8_t>(colour.b), 255};
        engine::PixelImage image{2, 2, std::vector<std::uint8_t>(2 * 2 * 4)};
        for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = pixel[i % 4];
        std::filesystem::create_directories(assets.path() / "textures");
        std::string error;
        ASSERT_TRUE(engine::WritePng(assets.path() / "textures" / name, image, &error)) << error;
    }
    // textures/halves.png: the left half black, the right half white.
    void HalvesPng() {
        engine::PixelImage image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c) image.rgba[(y * 8 + x) * 4 + c] = 0;
        std::filesystem::create_directories(assets.path() / "textures");
        std::string error;
        ASSERT_TRUE(engine::WritePng(assets.path() / "textures" / "halves.png", image, &error))
            << error;
    }
    engine::GameObject& Textured(float x, const glm::vec4& colour, const std::string& texture) {
        engine::GameObject& cube = AddMesh("cube", {x, 0.5f, 0}, Vec3(1.0f), colour);
        cube.GetComponent<engine::MeshRenderer>()->texture = texture;
        return cube;
    }
    engine::Camera* camera_;
};

TEST_F(SceneRenderAssets, TexturesAreTintedByTheColour) {
    Png("green.png", {0, 255, 0});
    Png("white.png", {255, 255, 255});
    Textured(-1.5f, {1, 1, 1, 1}, "textures/green.png");
    // The two cubes test the product from both sides: a white tint leaves the green texture green,
    // and a white texture lets the red tint through.
    Textured(1.5f, kRed, "textures/white.png");
    const auto stats = Draw();
    EXPECT_EQ(stats.drawCalls, 2);  // one per texture
    const glm::ivec3 green = PixelOf(*camera_, {-1.5f, 0.5f, 0});
    EXPECT_GT(green.g, 2 * std::max(green.r, green.b));
    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {1.5f, 0.5f, 0})));
    EXPECT_EQ(RendererErrors(), 0);
}

TEST_F(SceneRenderAssets, BrokenTexturesAndMeshesAreReportedOnceAndNeverStopTheFrame) {
    // This file exists but cannot be decoded, a different failure from the missing one below.
    assets.Write("textures/corrupt.png", "not a picture");
    Textured(-1.5f, kRed, "textures/missing.png");
    Textured(1.5f, kRed, "textures/corrupt.png");
    AddMesh("meshes/missing.json", {0, 2, 0}, Vec3(1.0f), kBlue);
    // Several frames are needed to show that each problem is reported once: a message on every
    // frame would give 9 errors instead of 3. The cube with the missing mesh is left out, while
    // the two with bad textures are still drawn.
    for (int frame = 0; frame < 3; ++frame) {
        const auto stats = Draw();
        EXPECT_EQ(stats.objectsDrawn, 2);
    }
    EXPECT_EQ(RendererErrors(), 3);
    for (const char* file : {"textures/missing.png", "textures/corrupt.png", "meshes/missing.json"})
        EXPECT_EQ(RendererErrors(file), 1) << file;
    // Without a usable texture the cubes fall back to their plain colour.
    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {-1.5f, 0.5f, 0})));
    EXPECT_TRUE(RedDominant(PixelOf(*camera_, {1.5f, 0.5f, 0})));
}

// A texture laid on the upward faces, tiled along the piece in metres: left half black, right
// half white, seen from straight above.
struct TopTextureCase {
    const char* name;
    glm::vec2 tiling;
    std::vector<std::pair<float, bool>> whiteAt;  // x on the 8 m plane, white there
};

class SceneRenderTopTexture : public SceneRenderAssets,
                              public ::testing::WithParamInterface<TopTextureCase> {};

TEST_P(SceneRenderTopTexture, RepeatsAlongThePieceInMetres) {
    HalvesPng();
    camera_->transform().SetPosition({0.0f, 9.0f, 0.0f});
    camera_->transform().LookAt(Vec3(0.0f));
    // A slab, as the road is: a cube stretched flat, its top at y = 0.
    engine::GameObject& slab = AddMesh("cube", {0, -0.25f, 0}, {8, 0.5f, 8}, {1, 1, 1, 1});
    auto* renderer = slab.GetComponent<engine::MeshRenderer>();
    renderer->texture = "textures/halves.png";
    renderer->textureOnTop = true;
    renderer->textureTiling = GetParam().tiling;
    Draw();
    for (const auto& [x, white] : GetParam().whiteAt) {
        const int brightness = Brightness(PixelOf(*camera_, {x, 0.0f, 0.0f}));
        if (white)
            EXPECT_GT(brightness, 500) << "x " << x;
        else
            EXPECT_LT(brightness, 150) << "x " << x;
    }
    EXPECT_EQ(RendererErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneRenderTopTexture,
    ::testing::Values(TopTextureCase{"OnceAcross", {0.0f, 0.0f}, {{-2.0f, false}, {2.0f, true}}},
                      TopTextureCase{"EveryTwoMetres",
                                     {2.0f, 0.0f},
                                     {{-3.5f, false}, {-2.5f, true}, {0.5f, false}, {1.5f, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRenderAssets, ATopTextureLeavesTheSidesInItsMeanColour) {
    HalvesPng();
    // Seen from the front and above: the top and the side facing the camera.
    engine::GameObject& block = AddMesh("cube", {0, 0.5f, 0}, {4, 1, 4}, {1, 1, 1, 1});
    auto* renderer = block.GetComponent<engine::MeshRenderer>();
    renderer->texture = "textures/halves.png";
    renderer->textureOnTop = true;
    Draw();
    const int topLeft = Brightness(PixelOf(*camera_, {-1.2f, 1.0f, 0.0f}));
    const int topRight = Brightness(PixelOf(*camera_, {1.2f, 1.0f, 0.0f}));
    EXPECT_GT(topRight - topLeft, 300);
    const glm::ivec3 sideLeft = PixelOf(*camera_, {-1.2f, 0.5f, -2.0f});
    const glm::ivec3 sideRight = PixelOf(*camera_, {1.2f, 0.5f, -2.0f});
    EXPECT_LE(render_test::Difference(sideLeft, sideRight), 2);
    EXPECT_GT(Brightness(sideLeft), topLeft + 100);
    EXPECT_LT(Brightness(sideLeft), topRight - 100);
}

// Uses no fixture, so no window is made for it. The constructor has to throw at once, before any
// GL call is made without a context.
TEST(SceneRenderer, NeedsACurrentContext) {
    EXPECT_THROW(engine::SceneRenderer(), std::runtime_error);
}

}  // namespace
