// A player's road from the start screen to a level, walked with mouse clicks at the places the
// window draws the buttons: the panels' layout is tried, not only their operations.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "garage/vro_main_menu.h"
#include "helpers/temp_dir.h"
#include "platform/host/game_host.h"
#include "platform/render/ad_overlay.h"
#include "platform/render/screenshot.h"
#include "platform/render/ui_layout.h"
#include "platform/render/window_frontend.h"
#include "platform/sdk/mobile_ads_sdk.h"
#include "platform/store/progress_store.h"
#include "platform/ui/canvas.h"

namespace {

class WindowWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Window::PreferOffscreenWithoutDisplay();
        host_ = std::make_unique<engine::GameHost>(
            engine::GameHost::Options{dir_.path(), {}, 1, engine::LocalDate{2026, 5, 4}});
        frontend_ =
            &engine::WindowFrontend::Attach(host_->engine(), engine::WindowFrontend::Offscreen());
        ASSERT_TRUE(host_->Start());
    }

    engine::Engine& e() { return host_->engine(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            frontend_->PumpEvents();
            host_->Frame(1.0 / 60);
        }
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    bool Active(const std::string& path) {
        engine::GameObject* o = e().activeScene()->Find(path);
        return o && o->activeInHierarchy();
    }

    // Clicks the middle of the object as the window lays it out, as a mouse would.
    void Click(const std::string& path) {
        const int w = frontend_->window().width(), h = frontend_->window().height();
        for (const engine::UiCanvasLayout& layout : engine::LayOutCanvases(e())) {
            for (const engine::UiNode& node : layout.nodes) {
                if (node.object->Path() != path) continue;
                const engine::CanvasMapping mapping =
                    engine::CanvasMapping::For(*layout.canvas, w, h);
                const engine::Vec2 at = mapping.ToPixels(node.rect.center());
                Send(SDL_MOUSEMOTION, at);
                Send(SDL_MOUSEBUTTONDOWN, at);
                Frames(1);
                Send(SDL_MOUSEBUTTONUP, at);
                Frames(1);
                return;
            }
        }
        ADD_FAILURE() << "'" << path << "' is not on screen";
    }

    // Waits for the full-screen ad a gate shows, sees its close control drawn, and closes it.
    // The ad's controls are the immediate-mode GUI's, which reads the pointer from the window
    // system's own mouse state; the off-screen driver keeps none, so the close is the SDK's
    // (what the control calls). Clicking it is tried in a real window.
    void CloseTheAd() {
        // Off screen the window draws only when asked to: draw each frame as a window would.
        ASSERT_TRUE(RunUntil(
            [&] {
                frontend_->DrawFrame();
                return engine::FullScreenAdCloseControl().has_value();
            },
            6));
        const engine::PixelRect r = *engine::FullScreenAdCloseControl();
        EXPECT_GT(r.x + r.width / 2, frontend_->window().width() / 2);  // top right
        EXPECT_LT(r.y + r.height / 2, frontend_->window().height() / 4);
        // Nothing covers the control, not even a banner showing at the top of the screen.
        const engine::PixelImage shot =
            engine::ReadFramebuffer(frontend_->window().width(), frontend_->window().height());
        const size_t at = (static_cast<size_t>(r.y + r.height / 2) * shot.width +
                           static_cast<size_t>(r.x + r.width / 2)) *
                          4;
        ASSERT_LT(at + 2, shot.rgba.size());
        // Banners are near white; the control is a blue button on the ad's dark ground.
        EXPECT_FALSE(shot.rgba[at] > 220 && shot.rgba[at + 1] > 220 && shot.rgba[at + 2] > 220)
            << "a banner is drawn over the close control";
        ASSERT_TRUE(e().service<engine::MobileAdsSdk>()->CloseShowingAd());
        EXPECT_TRUE(RunUntil(
            [&] {
                frontend_->DrawFrame();
                return !engine::FullScreenAdCloseControl();
            },
            1));
    }

  private:
    void Send(Uint32 type, engine::Vec2 at) {
        SDL_Event event{};
        event.type = type;
        const Uint32 window = SDL_GetWindowID(frontend_->window().sdl());
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = window;
            event.motion.x = static_cast<int>(at.x);
            event.motion.y = static_cast<int>(at.y);
        } else {
            event.button.windowID = window;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = static_cast<int>(at.x);
            event.button.y = static_cast<int>(at.y);
        }
        SDL_PushEvent(&event);
    }

    test_helpers::TempDir dir_;
    std::unique_ptr<engine::GameHost> host_;
    engine::WindowFrontend* frontend_ = nullptr;
};

TEST_F(WindowWalk, ClicksAtTheDrawnButtonsLeadFromTheStartScreenToALevel) {
    ASSERT_TRUE(Active("Canvas/PrivacyPanel"));
    Click("Canvas/PrivacyPanel/AgreeButton");
    EXPECT_EQ(e().store().GetInt("GDPRConsentAd"), 1);
    ASSERT_TRUE(RunUntil([&] { return e().activeScene()->name() == "VRO_MainMenu"; }, 12));

    // A first visit opens the calendar; its back button leads to the main panel once the
    // garage has streamed in and the loading notice has closed itself.
    Frames(2);
    ASSERT_TRUE(Active("Canvas/DailRewardPanel"));
    Click("Canvas/DailRewardPanel/BackButton");
    ASSERT_TRUE(RunUntil([&] { return !Active("Canvas/LoadingFPSDecider"); }, 3));
    ASSERT_TRUE(Active("Canvas/MainPanel"));

    // Play's ad break shows the interstitial loaded at start-up; the garage opens under it.
    Click("Canvas/MainPanel/PlayButton");
    CloseTheAd();
    ASSERT_TRUE(RunUntil([&] { return Active("Canvas/SelectionPanel"); }, 2));
    Click("Canvas/SelectionPanel/NextVehicle");
    EXPECT_EQ(VRO_MainMenu::inst->currentVehicleNumber, 1);
    Click("Canvas/SelectionPanel/PreviousVehicle");
    Click("Canvas/SelectionPanel/Selectbtn");
    ASSERT_TRUE(Active("Canvas/EnvirementSlctPanel"));
    EXPECT_EQ(e().store().GetInt("MMum"), 0);

    Click("Canvas/EnvirementSlctPanel/Env3");
    CloseTheAd();  // the mode's own ad break
    ASSERT_TRUE(RunUntil([&] { return Active("Canvas/LevelPanel"); }, 2));
    EXPECT_EQ(e().store().GetInt("Env"), 0);
    Frames(2);  // the carousel makes the centred, unlocked slide pressable
    Click("Canvas/LevelPanel/LevelScroll/Content/Level00");
    ASSERT_TRUE(Active("Canvas/LoadingPanel"));
    EXPECT_TRUE(RunUntil([&] { return e().activeScene()->name() == "VRO_GamePlay"; }, 8));
}

}  // namespace
