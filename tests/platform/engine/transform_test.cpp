/*
 * Checks positions, rotations, scales and parent links of transforms against values worked out by
 * hand. Many cases share one parent that is moved, turned and scaled at once, so a conversion that
 * skips a part or applies the parts in the wrong order gives a visibly different result.
 * Comparisons go through helpers that allow for float rounding, for the two signs of a quaternion
 * and for angles that wrap at 360. Path lookup and refused parent links are tested on small trees.
 */
#include "platform/engine/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine_test_support.h"
#include "platform/engine/math.h"

namespace engine::enginetest {
namespace {

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    // Written so that a NaN fails: comparing it with the tolerance is false, and the failure
    // branch is taken.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation.
bool SameRotation(const Quat& a, const Quat& b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so this
    // limit accepts a difference of about half a degree.
    return std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-5f;
}

// Distance between two angles the short way round, from 0 to 180: 350 and 10 differ by 340, which
// gives 20. This lets 359.9999 match 0.
float AngleGap(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

class TransformTest : public EngineTest {
  protected:
    // A parent at (10, 0, 0), turned 90 degrees about up and scaled 2.
    Transform& TurnedParent() {
        // The yaw of 90 carries local +X to world -Z and local +Z to world +X; the expected values
        // below rest on that.
        Transform& p = scene.CreateObject("Parent").transform();
        p.SetPosition({10, 0, 0});
        p.SetEulerAngles({0, 90, 0});
        p.SetLocalScale(Vec3(2.0f));
        return p;
    }
};

TEST_F(TransformTest, ChildOfATurnedScaledParentMapsLocalToWorldAndBack) {
    Transform& parent = TurnedParent();
    Transform& child = scene.CreateObject("Child", &parent).transform();
    child.SetLocalPosition({1, 0, 0});

    // Scaled to (2,0,0), turned to (0,0,-2), moved by the parent's (10,0,0).
    EXPECT_TRUE(Near(child.position(), {10, 0, -2}));
    EXPECT_TRUE(Near(child.lossyScale(), Vec3(2.0f)));
    EXPECT_TRUE(SameRotation(child.rotation(), parent.rotation()));
    EXPECT_TRUE(Near(child.forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(parent.InverseTransformPoint(child.position()), child.localPosition()));

    // Going back undoes the steps in reverse: minus (10,0,0) leaves (0,4,0), the turn about up
    // does not change it, and halving gives (0,2,0).
    child.SetPosition({10, 4, 0});
    EXPECT_TRUE(Near(child.localPosition(), {0, 2, 0}));
    EXPECT_TRUE(Near(child.position(), {10, 4, 0}));

    // Moving the parent moves the child: cached world values must follow.
    parent.SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(child.position(), {0, 4, 0}));
    // Replaces the yaw with a roll of 90: local (0,2,0) scales to (0,4,0) and turns to (-4,0,0).
    parent.SetEulerAngles({0, 0, 90});
    EXPECT_TRUE(Near(child.position(), {-4, 0, 0}));
}

TEST_F(TransformTest, SetParentKeepsWorldPlaceOrLocalValuesAsAsked) {
    Transform& parent = TurnedParent();
    struct Case {
        bool worldPositionStays;
        Vec3 position;
        Vec3 localPosition;
    };
    // The object starts at (5,0,0), facing +Z, scale 1.
    for (const Case& c :
         {Case{true, {5, 0, 0}, {0, 0, -2.5f}}, Case{false, {10, 0, -10}, {5, 0, 0}}}) {
        // Keeping the world place: (5,0,0) minus (10,0,0) is (-5,0,0), turned back (0,0,-5),
        // halved (0,0,-2.5). Keeping local values: (5,0,0) doubles to (10,0,0), turns to (0,0,-10)
        // and moves to (10,0,-10).
        SCOPED_TRACE(c.worldPositionStays);
        Transform& t = scene.CreateObject("T").transform();
        t.SetPosition({5, 0, 0});
        ASSERT_TRUE(t.SetParent(&parent, c.worldPositionStays));
        EXPECT_EQ(t.parent(), &parent);
        EXPECT_TRUE(Near(t.position(), c.position));
        EXPECT_TRUE(Near(t.localPosition(), c.localPosition));
        if (c.worldPositionStays) {
            EXPECT_TRUE(Near(t.forward(), {0, 0, 1}));
            EXPECT_TRUE(Near(t.lossyScale(), Vec3(1.0f)));
        } else {
            EXPECT_TRUE(Near(t.forward(), parent.forward()));
            EXPECT_TRUE(Near(t.lossyScale(), Vec3(2.0f)));
        }
        // Back to the top level, keeping the world place it has now.
        const Vec3 world = t.position();
        // Without the second argument the world place is kept. At the top level local and world
        // are the same, so both must equal the remembered position.
        ASSERT_TRUE(t.SetParent(nullptr));
        EXPECT_TRUE(Near(t.position(), world));
        EXPECT_TRUE(Near(t.localPosition(), world));
        EXPECT_EQ(parent.childCount(), 0);
    }
}

TEST_F(TransformTest, ParentThatWouldMakeACycleIsRefused) {
    Transform& a = scene.CreateObject("A").transform();
    Transform& b = scene.CreateObject("B", &a).transform();
    Transform& c = scene.CreateObject("C", &b).transform();
    // The object itself, its child and its grandchild are all refused, so the check has to follow
    // the whole chain of ancestors.
    for (Transform* wrong : {&a, &b, &c}) {
        EXPECT_FALSE(a.SetParent(wrong)) << wrong->gameObject().name();
        EXPECT_EQ(a.parent(), nullptr);
    }
    EXPECT_FALSE(b.SetParent(&c));
    // A refused call must leave the links on both sides as they were, hence the child counts and
    // the path.
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(a.childCount(), 1);
    EXPECT_EQ(b.childCount(), 1);
    EXPECT_EQ(c.gameObject().Path(), "A/B/C");
}

TEST_F(TransformTest, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vec3 in;
        // What reading back reports; none where pitch is straight up or down and the split
        // between yaw and roll is the library's choice (the rotation must still match).
        std::optional<Vec3> out;
    };
    const Case cases[] = {
        {{0, 0, 0}, Vec3{0, 0, 0}},
        {{0, 90, 0}, Vec3{0, 90, 0}},
        {{0, 180, 0}, Vec3{0, 180, 0}},
        {{0, 270, 0}, Vec3{0, 270, 0}},
        {{0, -90, 0}, Vec3{0, 270, 0}},
        {{0, 450, 0}, Vec3{0, 90, 0}},
        {{0, 0, 90}, Vec3{0, 0, 90}},
        {{0, 0, 180}, Vec3{0, 0, 180}},
        {{0, 0, 270}, Vec3{0, 0, 270}},
        {{45, 0, 0}, Vec3{45, 0, 0}},
        {{-30, 0, 0}, Vec3{330, 0, 0}},
        {{180, 0, 0}, Vec3{0, 180, 180}},  // pitch is reported within +-90
        {{30, 45, 60}, Vec3{30, 45, 60}},
        {{330, 200, 10}, Vec3{330, 200, 10}},
        {{10, 270, 180}, Vec3{10, 270, 180}},
        {{90, 0, 0}, std::nullopt},
        {{270, 30, 0}, std::nullopt},
    };
    Transform& t = scene.CreateObject("T").transform();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        t.SetEulerAngles(c.in);
        const Vec3 got = t.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f);
            // The bound is strict: adding 360 to a tiny negative angle such as -0.000001 rounds to
            // 360 in float, which has to be reported as 0.
            EXPECT_LT(got[i], 360.0f);
        }
        // Compares rotations instead of angles, so it also holds for the rows without an expected
        // reading.
        EXPECT_TRUE(SameRotation(QuatFromEuler(got), QuatFromEuler(c.in)));
        if (!c.out) continue;
        for (int i = 0; i < 3; ++i) EXPECT_LT(AngleGap(got[i], (*c.out)[i]), 1e-3f) << i;
    }
}

TEST_F(TransformTest, EulerAnglesApplyRollThenPitchThenYaw) {
    Transform& t = scene.CreateObject("T").transform();
    t.SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(t.forward(), {1, 0, 0}));
    t.SetEulerAngles({90, 0, 0});
    EXPECT_TRUE(Near(t.forward(), {0, -1, 0}));  // positive pitch looks down
    t.SetEulerAngles({0, 0, 90});
    EXPECT_TRUE(Near(t.up(), {-1, 0, 0}));
    // This pair depends on the order. Pitch first takes forward to (0,-1,0) and up to (0,0,1); the
    // yaw then leaves forward alone and turns up to (1,0,0). With yaw first, forward would end at
    // (1,0,0).
    t.SetEulerAngles({90, 90, 0});
    EXPECT_TRUE(Near(t.forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(t.up(), {1, 0, 0}));

    Transform& parent = TurnedParent();
    Transform& child = scene.CreateObject("C", &parent).transform();
    child.SetLocalEulerAngles({0, 90, 0});
    // The parent's yaw of 90 and the child's own 90 add up to 180 in world space, while the local
    // reading stays at 90.
    EXPECT_LT(AngleGap(child.eulerAngles().y, 180.0f), 1e-3f);
    EXPECT_LT(AngleGap(child.localEulerAngles().y, 90.0f), 1e-3f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetEvenUnderATurnedParent) {
    Transform& parent = TurnedParent();
    Transform& top = scene.CreateObject("Top").transform();
    Transform& child = scene.CreateObject("Child", &parent).transform();
    // In world space this is (12,2,-2): doubled to (2,2,2), turned to (2,2,-2), then moved by 10
    // along X. The last target is therefore level with the child.
    child.SetLocalPosition({1, 1, 1});
    // Seen from the origin, (0,10,0.5) is about 87 degrees up, close to the pole but still with a
    // defined upright side.
    const Vec3 targets[] = {{4, -1, 7}, {-3, 0, 0}, {0, 10, 0.5f}, {10, 2, -2}};
    for (Transform* t : {&top, &child}) {
        for (const Vec3& target : targets) {
            t->LookAt(target);
            const Vec3 wanted = glm::normalize(target - t->position());
            EXPECT_TRUE(Near(t->forward(), wanted)) << t->gameObject().name();
            EXPECT_GE(t->up().y, 0.0f) << "stays upright";
        }
    }
    // Looking at where it already is leaves the rotation alone.
    const Quat before = top.rotation();
    // The direction to the target has zero length here and cannot be normalized, so the call has
    // to leave the rotation as it is.
    top.LookAt(top.position());
    EXPECT_TRUE(SameRotation(top.rotation(), before));
}

TEST_F(TransformTest, RotateAroundTurnsPositionAndRotation) {
    struct Case {
        Vec3 pivot;
        Vec3 axis;
        float degrees;
        Vec3 position;
        Vec3 forward;
    };
    // The offset from the pivot is turned, then the pivot is added back: around (2,0,0) the offset
    // (-1,0,0) becomes (0,0,1), giving (2,0,1). The axis of length 2 must act like a unit axis,
    // and a turn about Z leaves forward unchanged.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 90, {0, 0, -1}, {1, 0, 0}},
        {{2, 0, 0}, {0, 1, 0}, 90, {2, 0, 1}, {1, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, -90, {0, 0, 1}, {-1, 0, 0}},
        {{0, 0, 0}, {0, 2, 0}, 180, {-1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 1}, 90, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Transform& t = scene.CreateObject("T").transform();
        t.SetPosition({1, 0, 0});
        t.RotateAround(c.pivot, c.axis, c.degrees);
        EXPECT_TRUE(Near(t.position(), c.position));
        EXPECT_TRUE(Near(t.forward(), c.forward));
    }
    Transform& t = scene.CreateObject("T").transform();
    t.SetPosition({1, 0, 0});
    t.RotateAround({0, 0, 0}, kUp, 90);
    EXPECT_LT(AngleGap(t.eulerAngles().y, 90.0f), 1e-3f);
}

TEST_F(TransformTest, FindFollowsOneNamePerLevel) {
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& panel = scene.CreateObject("PausePanel", &canvas.transform());
    GameObject& button = scene.CreateObject("Resume", &panel.transform());
    panel.SetActive(false);
    scene.CreateObject("Resume");  // same name at the top level, not below the canvas

    EXPECT_EQ(canvas.transform().Find("PausePanel/Resume"), &button.transform());
    EXPECT_EQ(canvas.transform().Find("PausePanel"), &panel.transform());
    // Resume is a grandchild of the canvas, and a single name searches direct children without
    // going deeper.
    EXPECT_EQ(canvas.transform().Find("Resume"), nullptr);
    EXPECT_EQ(canvas.transform().Find("PausePanel/Missing"), nullptr);
    EXPECT_EQ(scene.Find("Canvas/PausePanel/Resume"), &button) << "inactive objects are found";
    EXPECT_EQ(scene.Find("PausePanel"), nullptr) << "a scene path starts at the top level";
    EXPECT_EQ(scene.Find("Canvas"), &canvas);
    EXPECT_EQ(button.Path(), "Canvas/PausePanel/Resume");
    EXPECT_EQ(panel.transform().GetChild(0), &button.transform());
    // An index past the last child gives null, so callers can test the result instead of the
    // count.
    EXPECT_EQ(panel.transform().GetChild(1), nullptr);
}

}  // namespace
}  // namespace engine::enginetest
