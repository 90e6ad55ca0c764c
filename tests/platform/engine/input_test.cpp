/*
 * Checks how input reaches game code: a back press waits for the next frame and lasts only that
 * one, while a drive axis keeps its limited value until it is set again.
 */
#include "platform/engine/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/engine.h"

namespace engine {
namespace {

TEST(InputStateTest, BackPressCountsAsDownForExactlyTheNextFrame) {
    Engine e({});
    e.CreateEmptyScene("t");
    e.Frame(0.01);
    e.input().PressBack();
    EXPECT_FALSE(Input::GetBackKeyDown()) << "a press between frames belongs to the next one";
    e.Frame(0.01);
    EXPECT_TRUE(Input::GetBackKeyDown());
    e.Frame(0.01);
    EXPECT_FALSE(Input::GetBackKeyDown());

    // Two presses before one frame are still one frame of "down".
    e.input().PressBack();
    e.input().PressBack();
    e.Frame(0.01);
    EXPECT_TRUE(Input::GetBackKeyDown());
    e.Frame(0.01);
    EXPECT_FALSE(Input::GetBackKeyDown());
}

TEST(InputStateTest, AxesAreClampedToTheirRange) {
    InputState input;
    struct Case {
        DriveAxis axis;
        float set, expected;
    };
    // Steer runs from -1 to 1, gas from 0 to 1. NaN and infinity both read back as 0, which a
    // plain clamp would not give: NaN passes through it and infinity ends at the upper bound.
    for (const Case& c :
         {Case{DriveAxis::Steer, -3.0f, -1.0f}, Case{DriveAxis::Steer, 0.25f, 0.25f},
          Case{DriveAxis::Gas, -0.5f, 0.0f}, Case{DriveAxis::Gas, 2.0f, 1.0f},
          Case{DriveAxis::Brake, std::numeric_limits<float>::quiet_NaN(), 0.0f},
          Case{DriveAxis::Boost, std::numeric_limits<float>::infinity(), 0.0f}}) {
        input.SetAxis(c.axis, c.set);
        EXPECT_EQ(input.axis(c.axis), c.expected) << static_cast<int>(c.axis) << " " << c.set;
    }
    // 0.25 was the last steer value set, after the -3 that became -1.
    input.BeginFrame();
    EXPECT_EQ(input.axis(DriveAxis::Steer), 0.25f) << "axes hold across frames";
}

}  // namespace
}  // namespace engine
