/*
 * Drops, slides and fires bodies at simple solids, then checks where they end up, what rays hit
 * and which contact calls the probes wrote to the journal. The fixture gives each test a fresh
 * engine, scene and world, and Steps advances them by fiftieths of a second. Take empties the
 * journal, so a second Take shows just what came since the first. Many expected heights are half
 * the size of the shape that came to rest, since the ground's top face lies at y = 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <string>

#include "physics_test_support.h"
#include "platform/graphics/mesh_components.h"

namespace engine::physicstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PhysicsWorldTest = PhysicsTest;

// ---------------------------------------------------------------- collisions

TEST_F(PhysicsWorldTest, ALandingIsOneCollisionEnterOnEachSide) {
    // The box is 1 m tall and centred at 5, so its underside falls 4.5 m. That takes about 0.96 s,
    // and the 100 steps are 2 s, which leaves time to settle. One call per side also shows that
    // resting contact does not count as entering again.
    BoxCollider& ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& ball = DynamicBox("Ball", {0, 5, 0});
    ContactProbe& ballProbe = Probe(ball.gameObject());
    ContactProbe& groundProbe = Probe(ground.gameObject());
    Steps(100);
    EXPECT_THAT(Take(),
                ElementsAre("Ground.OnCollisionEnter(Ball)", "Ball.OnCollisionEnter(Ground)"));

    ASSERT_EQ(ballProbe.collisions.size(), 1u);
    // This refers into a vector that the second landing will grow, so it must not be used after
    // the box is dropped again.
    const Collision& hit = ballProbe.collisions[0];
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(&hit.gameObject(), &ground.gameObject());
    // It met the ground at about sqrt(2 g h) for the 4.5 m it fell, moving down.
    EXPECT_NEAR(hit.relativeVelocity.y, -std::sqrt(2 * 9.81f * 4.5f), 0.3f);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    }
    // The ground sees the same hit from its own side: the other body is the box, and both the
    // relative velocity and the normal change sign.
    ASSERT_EQ(groundProbe.collisions.size(), 1u);
    EXPECT_EQ(groundProbe.collisions[0].rigidbody, &ball);
    EXPECT_NEAR(groundProbe.collisions[0].relativeVelocity.y, -hit.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(groundProbe.collisions[0].contacts[0].normal.y, -1.0f, 1e-3f);

    // Lifted and dropped again: a new contact.
    ball.transform().SetPosition({0, 3, 0});
    Steps(100);
    EXPECT_THAT(Take(),
                ElementsAre("Ground.OnCollisionEnter(Ball)", "Ball.OnCollisionEnter(Ground)"));
}

// The collider sits on a child and the body and probe on its parent, so the call must travel from
// the chassis to the object that owns the body.
TEST_F(PhysicsWorldTest, CollisionsReachTheBodyOfACompoundChild) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& car = Object("Car", {0, 2, 0});
    car.AddComponent<Rigidbody>();
    Object("Chassis", {0, 0, 0}, &car.transform()).AddComponent<BoxCollider>();
    Probe(car);
    Steps(100);
    EXPECT_THAT(Take(), ElementsAre("Car.OnCollisionEnter(Ground)"));
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, BouncinessMakesABallBounce) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}).bounciness = 1.0f;
    GameObject& o = Object("Ball", {0, 3, 0});
    o.AddComponent<SphereCollider>().bounciness = 1.0f;
    Rigidbody& ball = o.AddComponent<Rigidbody>();
    Probe(o);
    float top = 0;
    // The ball falls 2.5 m and lands after about 0.71 s, so 1.2 s later than the start it is
    // already rising. Measuring from here keeps the starting height of 3 out of the maximum; the
    // rebound peaks at about 1.43 s, within the next 40 steps.
    Steps(60);  // down and up again
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        top = std::max(top, ball.transform().position().y);
    }
    EXPECT_GT(top, 1.5f);
    EXPECT_GE(CountOf(Take(), "Ball.OnCollisionEnter(Ground)"), 1);
}

// ---------------------------------------------------------------- continuous collision

TEST_F(PhysicsWorldTest, AFastSmallBallStopsAtAThinWall) {
    world.SetGravity({0, 0, 0});
    StaticBox("Wall", {0, 0, 10}, {4, 4, 0.3f});
    GameObject& o = Object("Ball", {0, 0, 0});
    o.AddComponent<SphereCollider>().radius = 0.1f;  // 0.2 m across
    Rigidbody& ball = o.AddComponent<Rigidbody>();
    ball.SetVelocity({0, 0, 100});  // 0.5 m a substep, more than the wall is thick
    // One second at this speed would carry the ball to z = 100 if nothing stopped it. A rebound
    // off the wall passes too, since only the upper limit is checked.
    Steps(50);
    EXPECT_LT(o.transform().position().z, 10.0f);
}

TEST_F(PhysicsWorldTest, AFastCarDoesNotFallThroughAThinRoad) {
    struct Case {
        const char* road;
        std::function<void(GameObject&)> build;  // its top face at y = 0
    } cases[] = {
        {"0.3 m slab",
         [](GameObject& o) {
             o.transform().SetPosition({0, -0.15f, 0});
             o.AddComponent<BoxCollider>().size = {40, 0.3f, 40};
         }},
        {"mesh without thickness",
         [](GameObject& o) {
             o.transform().SetLocalScale({40, 1, 40});
             o.AddComponent<MeshFilter>().mesh = "plane";
             o.AddComponent<MeshCollider>();
         }},
    };
    float x = 0;
    for (const Case& c : cases) {
        GameObject& road = Object(c.road, {0, 0, 0});
        c.build(road);
        // Moves the road sideways by adding to its position, which keeps the height its builder
        // chose.
        road.transform().SetPosition(road.transform().position() + Vec3(x, 0, 0));
        GameObject& car = Object("Car", {x + 0.3f, 20, 0.2f});
        Rigidbody& rb = car.AddComponent<Rigidbody>();
        rb.SetMass(800.0f);
        Object("Chassis", {0, 0, 0}, &car.transform()).AddComponent<BoxCollider>().size = {
            1.8f, 0.4f, 4.0f};
        rb.SetVelocity({0, -80, 0});  // 0.4 m a substep, as much as the chassis is tall
        // The pairs stand 100 m apart, so both can run in the same steps without touching.
        x += 100;
    }
    Steps(100);
    // Each case creates a road, a car and a chassis in that order, which puts the cars at indices
    // 1 and 4. Another object created in the loop would shift them, and the name check would catch
    // that.
    for (GameObject* car : {scene.objects()[1].get(), scene.objects()[4].get()}) {
        ASSERT_EQ(car->name(), "Car");
        // Half of the chassis height of 0.4 m: the car rests on the surface and has not sunk into
        // it.
        EXPECT_NEAR(car->transform().position().y, 0.2f, 0.02f);
    }
}

// ---------------------------------------------------------------- meshes

TEST_F(PhysicsWorldTest, ARampMeshLaunchesASlidingBoxUpwards) {
    // Ground up to z = 0, then a 20 degree ramp 10 m long whose top edge is at z = 10. The
    // ramp sits 5 cm into the ground, so what slides onto it meets its face, not its edge.
    BoxCollider& ground = StaticBox("Ground", {0, -0.5f, -50}, {10, 1, 100});
    ground.friction = 0.0f;
    // About 3.64 m. The wedge is scaled to this height over a length of 10 m to get its 20
    // degrees.
    const float rise = std::tan(glm::radians(20.0f)) * 10.0f;
    GameObject& ramp = Object("Ramp", {0, -0.05f, 5});
    ramp.transform().SetLocalScale({10, rise, 10});
    ramp.AddComponent<MeshFilter>().mesh = "wedge";
    ramp.AddComponent<MeshCollider>().friction = 0.0f;

    Rigidbody& box = DynamicBox("Box", {0, 0.5f, -20});
    box.gameObject().GetComponent<BoxCollider>()->friction = 0.0f;
    // Without this the box could tip as it meets the slope, and its speed would no longer follow
    // from the angle alone.
    box.SetConstraints(RigidbodyConstraints::FreezeRotation);
    box.SetVelocity({0, 0, 20});
    float highest = 0, fastestUp = 0;
    // Three seconds: about one to reach the ramp from z = -20 at 20 m/s, the rest for the climb
    // and the flight. The peaks are taken at every step because the box has come down from them by
    // the end.
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        highest = std::max(highest, box.transform().position().y);
        fastestUp = std::max(fastestUp, box.velocity().y);
    }
    // Meeting the slope keeps the speed along it, 20 cos 20, which climbs at sin 20 of that.
    const float slope = glm::radians(20.0f);
    // 20 x 0.940 x 0.342 is about 6.43 m/s.
    EXPECT_NEAR(fastestUp, 20.0f * std::cos(slope) * std::sin(slope), 0.2f);
    EXPECT_GT(highest, rise + 1.5f);  // it flew off the top
    // Up the ramp's seams without a kick: only gravity took speed away.
    EXPECT_GT(box.transform().position().z, 30.0f);
}

TEST_F(PhysicsWorldTest, AMissingMeshIsLoggedAndLeavesTheRestWorking) {
    // The log must name the object whose mesh failed, and a box dropped beside it must still land
    // on the ground.
    GameObject& o = Object("Loop", {0, 0, 0});
    o.AddComponent<MeshCollider>().mesh = "meshes/does-not-exist.json";
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& box = DynamicBox("Box", {3, 2, 0});
    Steps(100);
    EXPECT_TRUE(LogHas("Loop"));
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

// ---------------------------------------------------------------- rays

TEST_F(PhysicsWorldTest, RaycastFindsTheNearestSolidAtItsDistance) {
    BoxCollider& ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    StaticBox("Coin", {0, 2, 0}, {1, 1, 1}).isTrigger = true;
    RaycastHit hit;
    // The direction has length 2, yet the distance must come back as 5 m and not 2.5, so it may
    // not be measured in multiples of the direction.
    ASSERT_TRUE(world.Raycast({0, 5, 0}, {0, -2, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, &ground);  // through the trigger
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);

    // The last argument lets triggers count. The coin's top is at 2.5, halfway down to the ground.
    ASSERT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 100.0f, hit, true));
    EXPECT_EQ(hit.collider->gameObject().name(), "Coin");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);

    // Three ways to miss: a reach 0.1 m short of the ground, a ray pointing away from it, and a
    // direction of zero length, which must return false and not a hit.
    EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, -1, 0}, 4.9f, hit));
    EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, 1, 0}, 100.0f, hit));
    EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, 0, 0}, 100.0f, hit));
}

TEST_F(PhysicsWorldTest, RaycastNamesTheChildColliderAndCanSkipABody) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& car = Object("Car", {0, 3, 0});
    Rigidbody& rb = car.AddComponent<Rigidbody>();
    Object("Front", {0, 0, 1}, &car.transform()).AddComponent<BoxCollider>();
    BoxCollider& back = Object("Back", {0, 0, -1}, &car.transform()).AddComponent<BoxCollider>();
    RaycastHit hit;
    // The ray goes down at z = -1, through the back box and clear of the front one. The box's top
    // is at 3.5, hence 6.5 m from y = 10. The hit names the child's collider but the parent's
    // body.
    ASSERT_TRUE(world.Raycast({0, 10, -1}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, &back);
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    // Skipping the body skips its child colliders as well, so the same ray carries on to the
    // ground.
    ASSERT_TRUE(world.Raycast({0, 10, -1}, {0, -1, 0}, 100.0f, hit, false, &rb));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
}

TEST_F(PhysicsWorldTest, ChangedAndDisabledCollidersAreSeenAtTheNextStep) {
    BoxCollider& box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    // The size is a plain field, so the world is given a step to pick the change up before the
    // next ray.
    box.size = {1, 4, 1};
    box.transform().SetPosition({0, 1, 0});
    Steps(1);
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);  // 4 m tall around y = 1

    // Switching a collider or its object off or on shows in the very next ray, with no step in
    // between.
    box.SetEnabled(false);
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    box.SetEnabled(true);
    EXPECT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    box.gameObject().SetActive(false);
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(world.colliderCount(), 0u);
}

TEST_F(PhysicsWorldTest, ShapesScaleWithTheirObjects) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        float top;  // where a ray from above meets it, for a scale of 2
    } cases[] = {
        {"box", [](GameObject& o) { o.AddComponent<BoxCollider>(); }, 1.0f},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>(); }, 1.0f},
        {"capsule", [](GameObject& o) { o.AddComponent<CapsuleCollider>(); }, 2.0f},
        {"lying capsule", [](GameObject& o) { o.AddComponent<CapsuleCollider>().direction = 2; },
         1.0f},
        {"offset box",
         [](GameObject& o) {
             // The offset scales along with the size: the centre moves to y = 2 and the half
             // height becomes 1, so the top is at 3.
             o.AddComponent<BoxCollider>().center = {0, 1, 0};
         },
         3.0f},
        {"cube mesh",
         [](GameObject& o) {
             // The collider is given no mesh of its own here and takes the one the filter names.
             o.AddComponent<MeshFilter>().mesh = "cube";
             o.AddComponent<MeshCollider>();
         },
         1.0f},
    };
    float x = 0;
    for (const Case& c : cases) {
        // The position advances inside the initializer, so the ray below uses the same x as the
        // object, and earlier shapes stay 10 m or more away.
        GameObject& o = Object(c.name, {x += 10, 0, 0});
        o.transform().SetLocalScale(Vec3(2.0f));
        c.add(o);
        RaycastHit hit;
        ASSERT_TRUE(world.Raycast({x, 10, 0}, {0, -1, 0}, 100.0f, hit)) << c.name;
        EXPECT_NEAR(10.0f - hit.distance, c.top, 0.01f) << c.name;
    }
}

// ---------------------------------------------------------------- the step

TEST_F(PhysicsWorldTest, SubstepCallbacksRunEveryInternalStep) {
    // Two frames of 0.02 s in five parts make ten calls of 0.004 s, which add up to 0.04 s.
    world.SetSubsteps(5);
    int calls = 0;
    float total = 0;
    const int id = world.AddSubstepCallback([&](float h) {
        ++calls;
        total += h;
    });
    Steps(2);
    EXPECT_EQ(calls, 10);
    EXPECT_NEAR(total, 0.04f, 1e-6f);
    // The callback holds local variables by reference and the fixture's world outlives this test
    // body, so it has to be removed before they go.
    world.RemoveSubstepCallback(id);
    Steps(1);
    EXPECT_EQ(calls, 10);
    EXPECT_NE(&world.bullet(), nullptr);
    EXPECT_EQ(PhysicsWorld::Find(), &world);
}

// The object, its collider and its body exist before the world does, so nothing announces them to
// it later. Both counts must be right before a frame has run, and one frame must then be enough
// for gravity to act.
TEST_F(PhysicsWorldTest, AWorldAddedLateTakesInWhatIsAlreadyLive) {
    Engine late{{}};
    Scene& s = late.CreateEmptyScene("late");
    GameObject& o = s.CreateObject("Box");
    o.transform().SetPosition({0, 10, 0});
    o.AddComponent<BoxCollider>();
    auto& rb = o.AddComponent<Rigidbody>();
    PhysicsWorld& w = late.AddService<PhysicsWorld>(late);
    EXPECT_EQ(w.rigidbodyCount(), 1u);
    EXPECT_EQ(w.colliderCount(), 1u);
    late.Frame(kStep);
    EXPECT_LT(rb.velocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, RemovingTheBodyLeavesItsCollidersStatic) {
    GameObject& car = Object("Car", {0, 5, 0});
    auto& rb = car.AddComponent<Rigidbody>();
    Object("Chassis", {0, 0, 0}, &car.transform()).AddComponent<BoxCollider>();
    Steps(10);
    const float y = car.transform().position().y;
    rb.SetEnabled(false);
    Steps(10);
    // Compared exactly, since a collider without a body must not move at all.
    EXPECT_EQ(car.transform().position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Chassis");
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // Enabling the body again must take its collider back, so the car falls on from the height
    // where it hung.
    rb.SetEnabled(true);
    Steps(10);
    EXPECT_LT(car.transform().position().y, y);
}

}  // namespace
}  // namespace engine::physicstest
