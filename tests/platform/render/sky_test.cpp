/*
 * Checks the sky from its JSON text to the pixels on screen. The parsing cases feed literal
 * materials and look at the colours or at the reason given for refusing them. The rendering cases
 * set a skybox on the scene, draw, and compare pixels with colours that GameSky parses from the
 * source assets, so the expected values are not written into the tests. The last case swaps in a
 * temporary asset folder to check the fallback to the camera's background colour and how often the
 * error is reported.
 */
#include "platform/render/sky.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scene_render_fixture.h"

namespace {

using engine::Vec3;
using render_test::Bytes;
using render_test::Difference;

// The horizon carries a fourth number, which is dropped, and the ground is written in whole
// numbers, which must read as floats too.
TEST(Sky, ParsesTheThreeColoursOfAMaterial) {
    const auto sky = engine::ParseSkyMaterial(
        R"({"top": [0.1, 0.2, 0.3], "horizon": [0.4, 0.5, 0.6, 1.0], "ground": [0, 1, 0]})");
    EXPECT_EQ(sky.top, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(sky.horizon, Vec3(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(sky.ground, Vec3(0.0f, 1.0f, 0.0f));
}

TEST(Sky, RefusesMalformedMaterialsSayingWhy) {
    const struct {
        const char* text;
        // A word the message must contain, so that a refusal for some other reason does not pass.
        const char* reason;
    } cases[] = {
        {"{\"top\": [0, 0, 0], \"horizon\": [0, 0, 0]", "JSON"},
        {"[1, 2, 3]", "object"},
        {R"({"top": [0, 0, 0], "horizon": [0, 0, 0]})", "ground"},
        {R"({"top": [0, 0], "horizon": [0, 0, 0], "ground": [0, 0, 0]})", "top"},
        {R"({"top": [0, 0, 0], "horizon": "blue", "ground": [0, 0, 0]})", "horizon"},
        {R"({"top": [0, 0, 0], "horizon": [0, 0, 0], "ground": [0, "x", 0]})", "ground"},
        {R"({"top": [0, 1e300, 0], "horizon": [0, 0, 0], "ground": [0, 0, 0]})", "from 0 to 1"},
        {R"({"top": [0, 0, 0], "horizon": [-0.5, 0, 0], "ground": [0, 0, 0]})", "from 0 to 1"},
    };
    for (const auto& c : cases) {
        try {
            engine::ParseSkyMaterial(c.text);
            // Reached when the parser returns without throwing. An exception that is not a
            // runtime_error is not caught here and fails the test as well.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

// The bare name gains both folder and extension, while names that already have both come back
// unchanged.
TEST(Sky, ABareNameMeansTheMaterialsFolder) {
    EXPECT_EQ(engine::SkyMaterialPath("sky_city"), "materials/sky_city.json");
    EXPECT_EQ(engine::SkyMaterialPath("materials/sky_city.json"), "materials/sky_city.json");
    EXPECT_EQ(engine::SkyMaterialPath("skies/dusk.json"), "skies/dusk.json");
}

engine::SkyMaterial GameSky(const std::string& name) {
    std::ifstream in(std::string(STUNTDRIVE_SOURCE_ASSETS) + "/materials/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return engine::ParseSkyMaterial(text.str());
}

void ExpectNear(const glm::ivec3& actual, const glm::ivec3& expected, int tolerance) {
    EXPECT_LE(Difference(actual, expected), tolerance)
        << "got " << actual.r << " " << actual.g << " " << actual.b << ", expected " << expected.r
        << " " << expected.g << " " << expected.b;
}

class SkyRender : public render_test::SceneRenderTest {};

TEST_F(SkyRender, GradesFromGroundThroughTheHorizonToTheTopByViewDirection) {
    scene_->SetSkybox("materials/sky_city.json");
    const engine::SkyMaterial sky = GameSky("sky_city");
    engine::Camera& camera = AddCamera({0, 1, 0}, {0, 1, 10});
    const struct {
        const char* view;
        // The first angle tilts the view, negative looking up, and the second turns it sideways,
        // which must not change the sky.
        Vec3 euler;
        Vec3 expected;
    } cases[] = {
        {"up", {-90, 0, 0}, sky.top},
        {"down", {90, 0, 0}, sky.ground},
        {"level", {0, 0, 0}, sky.horizon},
        {"level, turned", {0, 135, 0}, sky.horizon},
    };
    // The middle of the picture; looking level, the row just above the horizon line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        camera.transform().SetEulerAngles(c.euler);
        const auto stats = Draw();
        // The scene has no objects to draw, so the one call is the sky.
        EXPECT_EQ(stats.drawCalls, 1);
        // The row above the middle looks slightly upwards, not exactly along the horizon, hence a
        // tolerance.
        ExpectNear(Pixel(render_test::kWidth / 2, render_test::kHeight / 2 - 1), Bytes(c.expected),
                   8);
    }
    // Looking level, the top of the picture is well on its way to the top colour.
    camera.transform().SetEulerAngles({0, 0, 0});
    // The cases left the camera turned by 135 degrees, so the view is reset and drawn again before
    // reading pixels.
    Draw();
    const glm::ivec3 high = Pixel(render_test::kWidth / 2, 0);
    // Compares two distances because the top row does not look straight up and so need not reach
    // the full top colour.
    EXPECT_LT(Difference(high, Bytes(sky.top)), Difference(high, Bytes(sky.horizon)));
    // The ground colour is reached sooner: the bottom row must already match it.
    ExpectNear(Pixel(render_test::kWidth / 2, render_test::kHeight - 1), Bytes(sky.ground), 8);
}

TEST_F(SkyRender, WithoutACameraOnlyTheSkyIsDrawn) {
    scene_->SetSkybox("sky_desert");
    engine::GameObject& cube = scene_->CreateObject("Cube");
    cube.AddComponent<engine::MeshFilter>();
    cube.AddComponent<engine::MeshRenderer>();
    const auto stats = Draw();
    EXPECT_EQ(stats.objectsDrawn, 0);
    EXPECT_EQ(stats.drawCalls, 1);
    ExpectNear(Pixel(render_test::kWidth / 2, render_test::kHeight / 2 - 1),
               Bytes(GameSky("sky_desert").horizon), 8);
    EXPECT_EQ(RendererErrors(), 0);
}

// A base class rather than a member, because bases are built in the order they are listed. The
// folder must exist before SceneRenderTest's constructor is given its path, and it is also
// destroyed after that base.
struct OwnAssets {
    render_test::TempDir assets;
};

class SkyRenderBroken : protected OwnAssets, public render_test::SceneRenderTest {
  protected:
    SkyRenderBroken() : render_test::SceneRenderTest(assets.path()) {}
};

TEST_F(SkyRenderBroken, AMissingOrMalformedSkyShowsTheBackgroundAndIsReportedOnce) {
    // Valid JSON that lacks the horizon and the ground.
    assets.Write("materials/broken.json", R"({"top": [0, 0, 0]})");
    engine::Camera& camera = AddCamera({0, 1, 0}, {0, 1, 10});
    camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
    for (const char* sky : {"materials/absent.json", "materials/broken.json"}) {
        SCOPED_TRACE(sky);
        scene_->SetSkybox(sky);
        // Several frames, so that an error reported anew with each draw would push the count below
        // past 1.
        for (int frame = 0; frame < 3; ++frame) {
            const auto stats = Draw();
            EXPECT_EQ(stats.drawCalls, 0);
            // The colour is 51, 102, 153 in bytes; the tolerance of 1 allows for rounding.
            EXPECT_LE(Difference(Pixel(0, 0), Bytes({0.2f, 0.4f, 0.6f})), 1);
        }
        EXPECT_EQ(RendererErrors(sky), 1);
    }
}

}  // namespace
