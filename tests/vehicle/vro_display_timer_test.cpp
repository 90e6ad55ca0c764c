/*
 * Checks the level clock from two sides: the static text format by itself, and the component in a
 * bare engine, where hand-driven frames advance a scaled clock and its label.
 */
#include "vehicle/vro_display_timer.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace {

TEST(FormatTime, MinutesSecondsAndHundredths) {
    // Minutes are neither padded nor rolled over into hours, seconds and hundredths take two
    // digits, and a negative time reads as zero.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0:00:00"},  {65.5f, "1:05:50"},     {600.0f, "10:00:00"}, {59.99f, "0:59:99"},
        {9.05f, "0:09:05"}, {6000.0f, "100:00:00"}, {-3.0f, "0:00:00"},   {0.5f, "0:00:50"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(VRO_DisplayTimer::FormatTime(time), text) << time;
}

TEST(LevelClock, CountsScaledTimeAndShowsIt) {
    engine::Engine e({});
    auto& scene = e.CreateEmptyScene("t");
    auto& label = scene.CreateObject("Timer").AddComponent<engine::Text>();
    auto& clock = scene.CreateObject("Clock").AddComponent<VRO_DisplayTimer>();
    clock.timer = engine::Ref<engine::Text>(&label);
    e.clocks().SetTimeScale(0.3f);
    for (int i = 0; i < 100; ++i) e.Frame(0.01);  // one second of real time
    EXPECT_NEAR(clock.currTime, 0.3f, 1e-4f);
    EXPECT_EQ(label.text, "0:00:30");
    EXPECT_EQ(VRO_DisplayTimer::ins.get(), &clock);
    clock.resettime();
    EXPECT_EQ(clock.currTime, 0.0f);
}

}  // namespace
