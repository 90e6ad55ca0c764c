/*
 * Checks how a Rigidbody behaves while the engine steps a Bullet world: falling, constraints,
 * forces, drag, kinematic mode, teleports, activation and centre of mass. A typical test places
 * boxes with the PhysicsTest helpers, changes a body through its setters, advances with Steps and
 * compares velocity and transform with values worked out by hand. One step is 0.02 s, and the
 * expected numbers rest on that. Many tests turn gravity off so that the push under test is the
 * sole cause of motion. The last test uses no fixture: it builds its own engine and sets component
 * fields from JSON through their registered descriptors.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "platform/assets/registry.h"
#include "platform/engine/time.h"

namespace engine::physicstest {
namespace {

// Tests that leave gravity alone compare against this value, so it has to agree with the world's
// default gravity.
constexpr float kG = 9.81f;

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, ABoxFallsAtGAndComesToRestOnAStaticBox) {
    // Centred at -0.5 with a height of 1, the ground has its top at y = 0, so a resting 1 m box
    // has its centre at 0.5.
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& box = DynamicBox("Box", {0, 10, 0});

    Steps(25);  // half a second of free fall
    EXPECT_NEAR(box.velocity().y, -kG * 0.5f, 0.01f);
    // The closed form gives 10 - 0.5 * 9.81 * 0.25 = 8.774. The tolerance leaves room for stepwise
    // integration, which does not land exactly on the parabola.
    EXPECT_NEAR(box.transform().position().y, 10.0f - 0.5f * kG * 0.25f, 0.05f);

    // Falling 9.5 m takes about 1.4 s, so these five seconds also cover the landing and the
    // settling.
    Steps(250);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);  // a 1 m box on the ground's top
    EXPECT_NEAR(glm::length(box.velocity()), 0.0f, 0.05f);
    EXPECT_NEAR(box.transform().position().x, 0.0f, 0.01f);
}

TEST_F(RigidbodyTest, AlmostNoScaledTimeAlmostNoMotion) {
    Rigidbody& box = DynamicBox("Box", {0, 10, 0});
    Time::SetTimeScale(0.0001f);
    Steps(200);  // four seconds of real time, 0.4 ms of game time
    // In 0.4 ms of game time the fall is under a thousandth of a millimetre, far inside the
    // tolerance. Stepping by real time would have dropped the box by metres.
    EXPECT_NEAR(box.transform().position().y, 10.0f, 1e-4f);
    Time::SetTimeScale(1.0f);
    // Back at scale 1 this is one second, a fall of about 4.9 m to roughly y = 5.1.
    Steps(50);
    EXPECT_LT(box.transform().position().y, 6.0f);
}

TEST_F(RigidbodyTest, ConstraintsFreezeTheirAxesOnly) {
    world.SetGravity({0, 0, 0});
    struct Case {
        RigidbodyConstraints flags;
        Vec3 moves;  // 1 where the velocity should follow the push
    } cases[] = {
        {RigidbodyConstraints::None, {1, 1, 1}},
        {RigidbodyConstraints::FreezePositionX, {0, 1, 1}},
        {RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ, {1, 0, 0}},
        {RigidbodyConstraints::FreezePosition, {0, 0, 0}},
        {RigidbodyConstraints::FreezeAll, {0, 0, 0}},
    };
    float x = 0;
    for (const Case& c : cases) {
        // Bodies of earlier cases stay in the world and keep drifting, so each new one starts 10 m
        // further along X to keep them from touching.
        Rigidbody& rb = DynamicBox("Box", {x += 10, 0, 0});
        rb.SetConstraints(c.flags);
        // VelocityChange leaves mass out, so a free axis gets exactly its component of the push:
        // 1, 2 and 3, which the checks write as axis + 1.
        rb.AddForce({1, 2, 3}, ForceMode::VelocityChange);
        const Vec3 start = rb.transform().position();
        Steps(10);
        const Vec3 moved = rb.transform().position() - start;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(rb.velocity()[axis], c.moves[axis] * (axis + 1), 1e-4f)
                << static_cast<int>(c.flags) << " axis " << axis;
            // Ten steps are 0.2 s, so a free Z axis at 3 m/s moves 0.6 m and a frozen one stays at
            // 0.
            EXPECT_NEAR(moved[axis], c.moves[axis] * (axis + 1) * 0.2f, 1e-3f)
                << static_cast<int>(c.flags) << " axis " << axis;
        }
    }
}

TEST_F(RigidbodyTest, RotationFreezesAreTheBodysOwnAxes) {
    world.SetGravity({0, 0, 0});
    // Unequal sides give a different inertia about each axis, so mixing up body and world axes
    // would show in the result.
    Rigidbody& rb = DynamicBox("Box", {0, 0, 0}, {1, 2, 3});
    // Rolled a quarter turn about Z: the body's own X axis now points along world Y.
    rb.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    rb.SetConstraints(RigidbodyConstraints::FreezeRotationY |
                      RigidbodyConstraints::FreezeRotationZ);
    // The torque has a part along each world axis. With the body's Y and Z frozen, what remains is
    // the part about its own X, which shows up as world Y.
    rb.AddTorque({1, 1, 1}, ForceMode::Impulse);
    Steps(10);
    const Vec3 w = rb.angularVelocity();
    EXPECT_GT(std::abs(w.y), 0.1f);
    EXPECT_NEAR(w.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    // What it turned about is its own X axis, still along world Y.
    EXPECT_NEAR(glm::dot(rb.transform().right(), Vec3(0, 1, 0)), 1.0f, 1e-3f);

    rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
    // Checked without a step in between: freezing must clear the existing spin at once, not at the
    // next simulation step.
    EXPECT_EQ(rb.angularVelocity(), Vec3(0.0f));
    rb.AddTorque({5, 5, 5}, ForceMode::Impulse);
    Steps(5);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
}

// Pushes four 2 kg bodies with the same vector, once per mode. Over one 0.02 s step Force gives 10
// * 0.02 / 2 = 0.1, Acceleration 0.2, Impulse 10 / 2 = 5 and VelocityChange 10.
TEST_F(RigidbodyTest, TheFourForceModesChangeVelocityAsDefined) {
    world.SetGravity({0, 0, 0});
    const float dt = 0.02f;
    const float mass = 2.0f;
    const Vec3 push{10, 0, 0};
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step
    } cases[] = {
        {ForceMode::Force, 10 * dt / mass},
        {ForceMode::Acceleration, 10 * dt},
        {ForceMode::Impulse, 10 / mass},
        {ForceMode::VelocityChange, 10},
    };
    float z = 0;
    for (const Case& c : cases) {
        // The lanes are 5 m apart in Z and the pushes go along X, so the boxes never meet.
        Rigidbody& rb = DynamicBox("Box", {0, 0, z += 5}, Vec3(1.0f), mass);
        rb.AddForce(push, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        Steps(1);  // a force lasts one step, an impulse is not repeated
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

// The game pushes from FixedUpdate, once per step, with formulas that multiply by the step.
class Pusher : public Component {
  public:
    // Must be set before the first FixedUpdate, which dereferences it without a check.
    Rigidbody* body = nullptr;
    // Scaling by mass cancels the division by mass, so the acceleration is 3 m/s² for any body:
    // here 15 N on 5 kg.
    void FixedUpdate() override { body->AddForce({body->mass() * 3.0f, 0, 0}); }
};

TEST_F(RigidbodyTest, AForceAddedEveryFixedUpdateAccelerates) {
    world.SetGravity({0, 0, 0});
    Rigidbody& rb = DynamicBox("Box", {0, 0, 0}, Vec3(1.0f), 5.0f);
    rb.gameObject().AddComponent<Pusher>().body = &rb;
    Steps(51);  // the first FixedUpdate's force acts in the second step
    // Of the 51 steps 50 are accelerated: 50 * 0.02 * 3 = 3.0. One push more or less would be off
    // by 0.06 and fail.
    EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, TorqueAndForceAtPositionTurnTheBody) {
    world.SetGravity({0, 0, 0});
    Rigidbody& a = DynamicBox("A", {0, 0, 0});
    // Without angular drag the spin keeps the exact value it was given, so it can be compared with
    // 1.
    a.SetAngularDrag(0.0f);
    a.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    Rigidbody& b = DynamicBox("B", {5, 0, 0});
    b.SetAngularDrag(0.0f);
    // A push at the edge both moves and turns.
    b.AddForceAtPosition({0, 0, 1}, {5.5f, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(a.angularVelocity().y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.velocity().z, 1.0f, 1e-4f);
    // The lever is 0.5 along +X and the push is along +Z, so their cross product points along -Y
    // and the spin must be negative.
    EXPECT_LT(b.angularVelocity().y, -0.5f);  // +Z pushed at +X turns it clockwise seen from above
}

TEST_F(RigidbodyTest, DragSlowsAsOneOverOnePlusDragTimesStep) {
    world.SetGravity({0, 0, 0});
    Rigidbody& rb = DynamicBox("Box", {0, 0, 0});
    rb.SetDrag(2.0f);
    rb.SetVelocity({10, 0, 0});
    Steps(50);
    // Each step divides the speed by 1.04, which leaves about 1.407 m/s after 50 steps. Continuous
    // decay, 10 * exp(-2), would give 1.353 and fall outside the tolerance.
    EXPECT_NEAR(rb.velocity().x, 10.0f * std::pow(1.0f / (1.0f + 2.0f * 0.02f), 50.0f), 0.01f);
}

TEST_F(RigidbodyTest, KinematicStopsWhereItIsAndFallsAgainFromThere) {
    Rigidbody& rb = DynamicBox("Box", {0, 20, 0});
    Steps(20);
    const float heldAt = rb.transform().position().y;
    // Makes sure the body has really fallen, by about 0.8 m, so that the later checks have a speed
    // to lose and a new place to hold.
    ASSERT_LT(heldAt, 19.5f);

    rb.SetKinematic(true);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_EQ(rb.velocity(), Vec3(0.0f));
    rb.AddForce({0, 100, 0}, ForceMode::VelocityChange);  // ignored while kinematic
    Steps(30);
    EXPECT_FLOAT_EQ(rb.transform().position().y, heldAt);
    EXPECT_EQ(rb.velocity(), Vec3(0.0f));

    rb.SetKinematic(false);
    Steps(1);
    // One step of gravity from rest is -9.81 * 0.02 = -0.196. This also shows that the push made
    // while kinematic was dropped and not saved up for later.
    EXPECT_NEAR(rb.velocity().y, -kG * 0.02f, 1e-3f);  // from rest, not from the old speed
    EXPECT_LT(rb.transform().position().y, heldAt);
}

TEST_F(RigidbodyTest, KinematicBodyMovedByGameCodeStaysThereAndPushesOthers) {
    world.SetGravity({0, 0, 0});
    Rigidbody& paddle = DynamicBox("Paddle", {0, 0, 0});
    paddle.SetKinematic(true);
    Rigidbody& ball = DynamicBox("Ball", {2, 0, 0});
    Steps(1);
    for (int i = 0; i < 40; ++i) {
        // Each target builds on the position reached in the step before: 0.1 m per 0.02 s is 5
        // m/s, and 40 moves add up to 4 m.
        paddle.MovePosition(paddle.transform().position() + Vec3(0.1f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(paddle.transform().position().x, 4.0f, 1e-4f);
    // The paddle's front face ends at 4.5, so a ball centre beyond that has stayed in front of it.
    EXPECT_GT(ball.transform().position().x, 4.5f);  // pushed ahead, not passed through
    EXPECT_GT(ball.velocity().x, 1.0f);
}

TEST_F(RigidbodyTest, ATeleportedBodyContinuesFromItsNewPlace) {
    world.SetGravity({0, 0, 0});
    Rigidbody& rb = DynamicBox("Box", {0, 0, 0});
    rb.SetVelocity({5, 0, 0});
    Steps(10);
    // Writing the transform moves the simulated body but keeps its velocity: ten more steps at 5
    // m/s add 1 m, hence 101.
    rb.transform().SetPosition({100, 50, -30});
    Steps(10);
    const Vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 101.0f, 1e-3f);
    EXPECT_NEAR(p.y, 50.0f, 1e-3f);
    EXPECT_NEAR(p.z, -30.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-4f);

    // Rotation too, and a sleeping body wakes to go on from there.
    rb.SetVelocity({0, 0, 0});
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    // Both writes reach a sleeping body. The next step has to take them over and not put the old
    // pose back.
    rb.transform().SetRotation(glm::angleAxis(1.0f, Vec3(0, 1, 0)));
    rb.transform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_NEAR(glm::length(rb.transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::angle(rb.transform().rotation()), 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, SettingsWorkBeforeTheBodyIsInTheWorld) {
    GameObject& o = Object("Box", {0, 0, 0});
    // Switched off before the components are added, so the body is set up without ever having been
    // in the world.
    o.SetActive(false);
    o.AddComponent<BoxCollider>();
    auto& rb = o.AddComponent<Rigidbody>();
    ASSERT_NE(rb.body(), nullptr);
    // Kept to show later that activation reuses this object. A rebuilt one could lose the settings
    // made below.
    btRigidBody* const body = rb.body();
    rb.SetMass(4.0f);
    rb.SetUseGravity(false);
    rb.SetVelocity({1, 0, 0});
    rb.SetConstraints(RigidbodyConstraints::FreezePositionZ);
    Steps(5);
    EXPECT_EQ(o.transform().position(), Vec3(0.0f));  // not live: not simulated
    EXPECT_EQ(world.rigidbodyCount(), 0u);

    o.SetActive(true);
    EXPECT_TRUE(rb.body()->isInWorld());
    rb.AddForce({0, 0, 8}, ForceMode::Impulse);  // Z is frozen
    rb.AddForce({0, 8, 0}, ForceMode::Impulse);
    Steps(50);
    EXPECT_EQ(rb.body(), body);  // the same Bullet body all along
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-4f);  // 8 / 4 kg, no gravity
    EXPECT_NEAR(o.transform().position().z, 0.0f, 1e-5f);
    EXPECT_NEAR(1.0f / body->getInvMass(), 4.0f, 1e-4f);
}

TEST_F(RigidbodyTest, CentreOfMassFollowsTheCollidersUntilSet) {
    world.SetGravity({0, 0, 0});
    GameObject& car = Object("Car", {0, 0, 0});
    auto& rb = car.AddComponent<Rigidbody>();
    Object("Front", {0, 0, 1}, &car.transform()).AddComponent<BoxCollider>();
    Object("Back", {0, 0, -1}, &car.transform()).AddComponent<BoxCollider>().size = {1, 1, 3};
    // Known before the first step, for a component that sets up wheels in Start.
    // Volumes 1 and 3: the centre sits a quarter of the way from the back towards the front.
    EXPECT_NEAR(rb.centerOfMass().z, -0.5f, 1e-4f);
    // An explicit centre replaces the one computed from the colliders, and the step that follows
    // must not compute it again.
    rb.SetCenterOfMass({0, -0.5f, 0});
    Steps(1);
    EXPECT_NEAR(rb.worldCenterOfMass().y, -0.5f, 1e-5f);
    // A push through the centre of mass does not turn the body.
    rb.AddForceAtPosition({10, 0, 0}, rb.worldCenterOfMass(), ForceMode::Impulse);
    Steps(5);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
    // Moving the centre of mass must not shift the object: its origin stays at y = 0 although the
    // centre lies at -0.5.
    EXPECT_NEAR(car.transform().position().y, 0.0f, 1e-5f);
}

// Data files and scripts name these.
TEST(RigidbodyRegistration, FieldsAreFoundByTheirDataNamesAndCheckValues) {
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("t");
    // The physics service is added before the first Rigidbody is created.
    engine.AddService<PhysicsWorld>(engine);
    GameObject& o = scene.CreateObject("Car");
    auto& rb = o.AddComponent<Rigidbody>();
    const TypeDescriptor* d = TypeRegistry::Global().Find("Rigidbody");
    ASSERT_NE(d, nullptr);
    // The fields set here hold plain values, so no object reference ever needs resolving.
    struct NoRefs : ReferenceResolver {
        GameObject* ResolveObject(const nlohmann::json&) override { return nullptr; }
    } refs;
    // ASSERT leaves the test on a missing name, since the calls below use the result of FindField
    // without a check.
    for (const char* name : {"mass", "drag", "angularDrag", "useGravity", "isKinematic",
                             "constraints", "velocity", "centerOfMass"})
        ASSERT_NE(d->FindField(name), nullptr) << name;

    d->FindField("mass")->Set(&rb, 800, refs);
    d->FindField("constraints")->Set(&rb, 112, refs);
    d->FindField("isKinematic")->Set(&rb, true, refs);
    EXPECT_EQ(rb.mass(), 800.0f);
    EXPECT_EQ(rb.constraints(), 112);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_EQ(d->FindField("velocity")->Get(&rb).value, nlohmann::json({0.0, 0.0, 0.0}));

    struct Bad {
        const char* field;
        nlohmann::json value;
    } bad[] = {{"mass", 0}, {"mass", -1}, {"drag", -0.5}, {"constraints", 1}, {"constraints", 200}};
    for (const Bad& b : bad) {
        EXPECT_THROW(d->FindField(b.field)->Set(&rb, b.value, refs), DataError) << b.field;
    }
    // A rejected value must leave the field as it was, so the last good settings are still in
    // place.
    EXPECT_EQ(rb.mass(), 800.0f);
    EXPECT_EQ(rb.constraints(), 112);

    for (const char* type : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"}) {
        const TypeDescriptor* c = TypeRegistry::Global().Find(type);
        ASSERT_NE(c, nullptr) << type;
        EXPECT_TRUE(c->creatable()) << type;
        for (const char* field : {"isTrigger", "center", "friction", "bounciness"})
            EXPECT_NE(c->FindField(field), nullptr) << type << "." << field;
    }
    ASSERT_NE(TypeRegistry::Global().Find("Collider"), nullptr);
    EXPECT_FALSE(TypeRegistry::Global().Find("Collider")->creatable());
    const TypeDescriptor* box = TypeRegistry::Global().Find("BoxCollider");
    auto& collider = o.AddComponent<BoxCollider>();
    box->FindField("size")->Set(&collider, {2, 3, 4}, refs);
    EXPECT_EQ(collider.size, Vec3(2, 3, 4));
    // One negative side rejects the whole vector. The check after it shows that no part of it was
    // written.
    EXPECT_THROW(box->FindField("size")->Set(&collider, {2, -3, 4}, refs), DataError);
    EXPECT_THROW(box->FindField("friction")->Set(&collider, "high", refs), DataError);
    EXPECT_EQ(collider.size, Vec3(2, 3, 4));
    EXPECT_NE(TypeRegistry::Global().Find("CapsuleCollider")->FindField("direction"), nullptr);
    EXPECT_NE(TypeRegistry::Global().Find("MeshCollider")->FindField("convex"), nullptr);
}

}  // namespace
}  // namespace engine::physicstest
