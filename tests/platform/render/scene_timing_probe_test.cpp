// TEMPORARY probe, deleted before hand-off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "scene_render_fixture.h"

namespace {

// The order of the members matters: they are destroyed from the last up, so the renderer goes
// while the GL context still exists. The renderer starts empty because it can be built only once
// the window is there.
struct Big {
    std::unique_ptr<engine::Window> window;
    engine::Engine engine{{.dataDir = {}, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0, .openStore = false}};
    std::unique_ptr<engine::SceneRenderer> renderer;
};

// GoogleTest skips names starting with DISABLED_ unless told to run them. It prints timings and
// checks nothing.
TEST(RenderProbe, DISABLED_Timing) {
    Big b;
    b.window = render_test::OffscreenWindow(1280, 720);
    b.renderer = std::make_unique<engine::SceneRenderer>();
    auto& scene = b.engine.CreateEmptyScene("probe");
    scene.SetSkybox("materials/sky_green_hills.json");
    auto& cam = scene.CreateObject("cam");
    cam.transform().SetPosition({0, 8, -30});
    cam.transform().LookAt(engine::Vec3(0, 0, 40));
    cam.AddComponent<engine::Camera>();
    auto& sun = scene.CreateObject("sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<engine::Light>();
    auto add = [&](const char* mesh, engine::Vec3 p, engine::Vec3 s, glm::vec4 c, engine::Vec3 e = {}) {
        auto& o = scene.CreateObject(mesh);
        o.transform().SetPosition(p);
        o.transform().SetEulerAngles(e);
        o.transform().SetLocalScale(s);
        o.AddComponent<engine::MeshFilter>().mesh = mesh;
        o.AddComponent<engine::MeshRenderer>().color = c;
    };
    add("plane", {0, -0.01f, 100}, {400, 1, 400}, {0.35f, 0.55f, 0.3f, 1});
    int n = 0;
    // One counter runs across both loops, giving 40 * 50 = 2000 pieces on a grid 3 units apart.
    // Every property comes from n, so each run measures the same scene.
    for (int i = 0; i < 40 && n < 2000; ++i)
        for (int j = 0; j < 50 && n < 2000; ++j, ++n) {
            // The wedge test comes first, so n = 77 is a wedge although 11 divides it too. That
            // gives 286 wedges, 156 cylinders and 1558 cubes.
            const char* mesh = (n % 7 == 0) ? "wedge" : (n % 11 == 0 ? "cylinder" : "cube");
            add(mesh, {-60.0f + 3.0f * i, 0.5f + (n % 3), 3.0f * j}, {2, 1 + (n % 3), 2},
                {0.3f + 0.1f * (n % 5), 0.4f, 0.6f - 0.1f * (n % 4), 1}, {0, float(n * 13 % 360), 0});
        }
    add("wedge", {0, 0, 0}, {6, 3, 8}, {0.6f, 0.6f, 0.6f, 1});
    add("cube", {0, 0.05f, -15}, {6, 0.1f, 22}, {0.6f, 0.6f, 0.6f, 1});
    auto measure = [&](const char* name, int w, int h) {
        double best = 1e9;
        engine::RenderStats st;
        // An untimed frame first, so that one-off work after a change of scene or size stays out
        // of the figures.
        b.renderer->Draw(b.engine, w, h);
        glFinish();
        for (int rep = 0; rep < 7; ++rep) {
            auto t0 = std::chrono::steady_clock::now();
            // Waiting for the GPU after each frame makes the time cover the drawing itself and not
            // just the queuing of commands.
            for (int f = 0; f < 15; ++f) { st = b.renderer->Draw(b.engine, w, h); glFinish(); }
            auto t1 = std::chrono::steady_clock::now();
            // Keeps the fastest of seven runs, which other load on the machine disturbs least.
            // Each run is averaged over 15 frames, so 30 ms means 2 ms a frame.
            best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count() / 15);
        }
        std::printf("%-28s %4dx%-4d %6.2f ms  drawn %d culled %d calls %d\n", name, w, h, best,
                    st.objectsDrawn, st.objectsCulled, st.drawCalls);
    };
    measure("full", 320, 180);
    measure("full", 1280, 720);
    scene.SetSkybox("");
    measure("no sky", 1280, 720);
    // Looks almost straight up, away from the pieces. The slight lean in z keeps the view from
    // being parallel to the vertical.
    cam.transform().LookAt(engine::Vec3(0, 100, -31));
    measure("all culled, no sky", 1280, 720);
    scene.SetSkybox("materials/sky_green_hills.json");
    measure("all culled, sky", 1280, 720);
    cam.transform().LookAt(engine::Vec3(0, 0, 40));
    // Draws the full scene again, so that the saved picture shows it and not the empty sky
    // measured last.
    b.renderer->Draw(b.engine, 1280, 720);
    std::string err;
    engine::WritePng("/tmp/r/probe.png", engine::ReadFramebuffer(1280, 720), &err);
}

}  // namespace
