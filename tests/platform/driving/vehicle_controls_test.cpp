/*
 * Tests the on-screen controls, from choosing a scheme to button presses arriving as inputs on the
 * player's car. Presses take effect on the next frame, so a frame is run before the car's inputs
 * are read. Rejected values are checked twice, by the state that remains and by the errors in the
 * engine's log.
 */
#include <gtest/gtest.h>

#include "driving_test_support.h"
#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controls.h"

namespace engine::drivingtest {
namespace {

using ControlsTest = DrivingWorld;

// The count covers the whole log so far, so a test has to expect the total and not only its latest
// error.
int ErrorsMentioning(Engine& engine, const std::string& what) {
    int n = 0;
    for (const auto& line : engine.log().Lines())
        n += line.level == LogLevel::Error && line.text.find(what) != std::string::npos;
    return n;
}

TEST_F(ControlsTest, SelectSchemeKeepsTheSchemeInRangeAndReportsTheRest) {
    auto& controls = scene_->CreateObject("RCCCanvas").AddComponent<VehicleControls>();
    const OperationInfo* op =
        TypeRegistry::Global().Find("VehicleControls")->FindOperation("SelectScheme");
    ASSERT_NE(op, nullptr);
    EXPECT_STREQ(op->argumentKind(), "int");
    for (int scheme : {2, 1, 0}) {
        op->Call(controls, scheme);
        EXPECT_EQ(controls.scheme, scheme);
    }
    controls.SelectScheme(2);
    // Bad values are refused and not clamped: -1 would otherwise give 0, but the scheme stays at
    // 2.
    for (int bad : {3, -1, 1000}) {
        controls.SelectScheme(bad);
        EXPECT_EQ(controls.scheme, 2);
    }
    EXPECT_EQ(ErrorsMentioning(engine_, "no control scheme"), 3);
}

TEST_F(ControlsTest, OutOfRangeSchemeInDataIsClampedWithAnError) {
    GameObject& canvas = scene_->CreateObject("Canvas");
    // The object is inactive while the field is set, because waking is what checks it. Here 7 is
    // clamped to 2, unlike a bad call to SelectScheme, which leaves the scheme alone.
    canvas.SetActive(false);
    auto& controls = canvas.AddComponent<VehicleControls>();
    controls.scheme = 7;
    canvas.SetActive(true);  // wakes the component
    EXPECT_EQ(controls.scheme, 2);
    EXPECT_EQ(ErrorsMentioning(engine_, "no control scheme 7"), 1);
}

TEST_F(ControlsTest, EverySchemeDrivesThePlayersCarThroughTheAxes) {
    GameObject* car = SettledCar();
    auto& controls = scene_->CreateObject("RCCCanvas").AddComponent<VehicleControls>();
    for (int scheme = 0; scheme < VehicleControls::kSchemes; ++scheme) {
        SCOPED_TRACE(scheme);
        controls.SelectScheme(scheme);
        controls.Press("gas");
        controls.Press("right");
        Run(kFrame);
        auto& vc = Controller(car);
        EXPECT_FLOAT_EQ(vc.gasInput, 1.0f);
        EXPECT_FLOAT_EQ(vc.steerInput, 1.0f);
        // Left goes down while right is still held, so the release of right must clear only its
        // own button and leave the steering at -1.
        controls.Press("left");
        controls.Release("right");  // the left button is still down
        Run(kFrame);
        EXPECT_FLOAT_EQ(vc.steerInput, -1.0f);
        controls.Release("left");
        controls.Release("gas");
        Run(kFrame);
        EXPECT_FLOAT_EQ(vc.gasInput, 0.0f);
        EXPECT_FLOAT_EQ(vc.steerInput, 0.0f);
    }
    controls.Press("nitro");
    EXPECT_EQ(ErrorsMentioning(engine_, "nitro"), 1);
}

}  // namespace
}  // namespace engine::drivingtest
