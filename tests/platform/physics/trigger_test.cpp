#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "physics_test_support.h"

namespace engine::physicstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A car (a Rigidbody on the root, its colliders on children) driving along +Z at 10 m/s
// without gravity, and gates across its way.
class TriggerTest : public PhysicsTest {
  protected:
    void SetUp() override { world.SetGravity({0, 0, 0}); }

    GameObject& Car(const Vec3& position = {0, 0, 0}, float speed = 10.0f) {
        GameObject& car = Object("Car", position);
        car.SetTag("Player");
        carBody = &car.AddComponent<Rigidbody>();
        carBody->SetVelocity({0, 0, speed});
        return car;
    }
    // A child collider of the car, 1 x 1 x 2.
    BoxCollider& Part(GameObject& car, const std::string& name, const Vec3& local = {0, 0, 0}) {
        auto& box = Object(name, local, &car.transform()).AddComponent<BoxCollider>();
        box.size = {1, 1, 2};
        return box;
    }
    // A static trigger 4 x 4 x 1 across the road at z.
    BoxCollider& Gate(const std::string& name, float z) {
        BoxCollider& gate = StaticBox(name, {0, 0, z}, {4, 4, 1});
        gate.isTrigger = true;
        return gate;
    }

    Rigidbody* carBody = nullptr;
};

TEST_F(TriggerTest, EnterAndExitOnceAtBothSidesAndAtTheBodysObject) {
    GameObject& car = Car();
    BoxCollider& body = Part(car, "Body");
    Gate("Gate", 10.0f);
    Probe(car);
    Probe(body.gameObject());
    Probe(*scene.Find("Gate"));

    // The car's front reaches the gate's near face (z = 9.5) once the car passes z = 8.5.
    Steps(42);
    EXPECT_THAT(Take(), IsEmpty());
    Steps(1);
    EXPECT_THAT(Take(), ElementsAre("Body.OnTriggerEnter(Gate)", "Car.OnTriggerEnter(Gate)",
                                    "Gate.OnTriggerEnter(Body)"));
    // Its back leaves the far face (z = 10.5) once the car passes z = 11.5: not a step late.
    Steps(14);
    EXPECT_THAT(Take(), IsEmpty());
    Steps(1);
    EXPECT_THAT(Take(), ElementsAre("Body.OnTriggerExit(Gate)", "Car.OnTriggerExit(Gate)",
                                    "Gate.OnTriggerExit(Body)"));
    Steps(50);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(TriggerTest, EachColliderOfACompoundBodyIsAPairOfItsOwn) {
    GameObject& car = Car();
    Part(car, "Front", {0, 0, 1});
    Part(car, "Back", {0, 0, -1});
    Probe(car);
    Probe(Gate("Gate", 10.0f).gameObject());
    Steps(150);
    const Journal j = Take();
    for (const char* entry : {"Gate.OnTriggerEnter(Front)", "Gate.OnTriggerEnter(Back)",
                              "Gate.OnTriggerExit(Front)", "Gate.OnTriggerExit(Back)"})
        EXPECT_EQ(CountOf(j, entry), 1) << entry;
    EXPECT_EQ(CountOf(j, "Car.OnTriggerEnter(Gate)"), 2);
    EXPECT_EQ(CountOf(j, "Car.OnTriggerExit(Gate)"), 2);
}

TEST_F(TriggerTest, ATriggerPairNeedsABodyOnOneSide) {
    Gate("Gate", 0.0f);
    Probe(StaticBox("Wall", {0, 0, 0}, {1, 1, 1}).gameObject());  // static inside a trigger
    GameObject& lift = Object("Lift", {0, 0, 0.3f});
    lift.AddComponent<BoxCollider>();
    lift.AddComponent<Rigidbody>().SetKinematic(true);
    Probe(lift);
    Steps(5);
    EXPECT_THAT(Take(), ElementsAre("Lift.OnTriggerEnter(Gate)"));
}

TEST_F(TriggerTest, ATriggerCarriedByABodyReportsAtItsObjectAndTheBodys) {
    GameObject& car = Car();
    Part(car, "Body");
    BoxCollider& sensor = Part(car, "Sensor", {0, 0, 2});
    sensor.isTrigger = true;
    Probe(car);
    Probe(sensor.gameObject());
    Probe(StaticBox("Cone", {0, 0, 10}, {0.5f, 0.5f, 0.5f}).gameObject());
    Steps(36);  // the sensor reaches the cone; the car's body does not yet
    const Journal j = Take();
    EXPECT_THAT(j, ElementsAre("Sensor.OnTriggerEnter(Cone)", "Car.OnTriggerEnter(Cone)",
                               "Cone.OnTriggerEnter(Sensor)"));
    // The car's own solid never meets its own sensor.
    EXPECT_EQ(CountOf(j, "Sensor.OnTriggerEnter(Body)"), 0);
}

TEST_F(TriggerTest, DeactivatingInsideOnTriggerEnterEndsTheContactOnce) {
    GameObject& car = Car();
    Part(car, "Body");
    Probe(car);
    GameObject& coin = Gate("Coin", 10.0f).gameObject();
    Probe(coin).react = [&](const std::string& hook, Collider& other) {
        if (hook == "OnTriggerEnter" && other.gameObject().root().CompareTag("Player"))
            coin.SetActive(false);
    };
    Steps(43);
    // The car's collider joined first, so its side hears first.
    EXPECT_THAT(Take(), ElementsAre("Car.OnTriggerEnter(Coin)", "Coin.OnTriggerEnter(Body)",
                                    "Car.OnTriggerExit(Coin)"));
    Steps(50);
    EXPECT_THAT(Take(), IsEmpty());

    // Back on while the car is still over it: a new contact.
    carBody->transform().SetPosition({0, 0, 10});
    carBody->SetVelocity({0, 0, 0});
    coin.SetActive(true);
    Steps(3);
    EXPECT_THAT(Take(), ElementsAre("Car.OnTriggerEnter(Coin)", "Coin.OnTriggerEnter(Body)",
                                    "Car.OnTriggerExit(Coin)"));
}

TEST_F(TriggerTest, TheCarTurningTheCoinOffStillHearsOnlyOneEnter) {
    GameObject& coin = Gate("Coin", 10.0f).gameObject();
    Probe(coin);
    GameObject& car = Car();
    Part(car, "Body");
    Probe(car).react = [](const std::string& hook, Collider& other) {
        if (hook == "OnTriggerEnter") other.gameObject().SetActive(false);
    };
    Steps(100);
    // The coin joined first, so it heard its enter before the car switched it off.
    EXPECT_THAT(Take(), ElementsAre("Coin.OnTriggerEnter(Body)", "Car.OnTriggerEnter(Coin)",
                                    "Car.OnTriggerExit(Coin)"));
}

TEST_F(TriggerTest, DestroyingInsideOnTriggerEnterEndsTheContactWhenTheObjectGoes) {
    GameObject& car = Car();
    Part(car, "Body");
    Probe(car);
    GameObject& coin = Gate("Coin", 10.0f).gameObject();
    Probe(coin).react = [&](const std::string& hook, Collider&) {
        if (hook == "OnTriggerEnter") engine.Destroy(coin);
    };
    Steps(43);
    // The coin goes at the end of the frame; its contact ends with it.
    EXPECT_THAT(Take(), ElementsAre("Car.OnTriggerEnter(Coin)", "Coin.OnTriggerEnter(Body)",
                                    "Car.OnTriggerExit(Coin)"));
    EXPECT_EQ(scene.Find("Coin"), nullptr);
    EXPECT_EQ(world.colliderCount(), 1u);
    Steps(50);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(TriggerTest, DestroyingTheCarInsideAContactLeavesTheGateAnExit) {
    GameObject& car = Car();
    Part(car, "Body");
    Probe(Gate("Gate", 10.0f).gameObject());
    Steps(45);
    EXPECT_THAT(Take(), ElementsAre("Gate.OnTriggerEnter(Body)"));
    engine.Destroy(car);
    Steps(1);
    EXPECT_THAT(Take(), ElementsAre("Gate.OnTriggerExit(Body)"));
    EXPECT_EQ(world.rigidbodyCount(), 0u);
    Steps(10);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(TriggerTest, DisablingTheCollidersComponentTakesItOutUntilEnabledAgain) {
    GameObject& car = Car();
    Part(car, "Left", {-0.6f, 0, 0});
    Part(car, "Right", {0.6f, 0, 0});  // both reach the coin in the same step
    BoxCollider& coin = Gate("Coin", 10.0f);
    Probe(coin.gameObject()).react = [&](const std::string& hook, Collider&) {
        if (hook == "OnTriggerEnter") coin.SetEnabled(false);  // cannot be taken twice
    };
    Steps(100);
    Journal j = Take();
    EXPECT_EQ(j.size(), 1u);
    EXPECT_THAT(j, ::testing::Each(::testing::StartsWith("Coin.OnTriggerEnter(")));

    coin.SetEnabled(true);
    carBody->transform().SetPosition({0, 0, 0});
    Steps(100);
    j = Take();
    EXPECT_EQ(j.size(), 1u);
}

TEST_F(TriggerTest, AFastBodyThroughAThinGateStillEntersAndLeavesOnce) {
    GameObject& car = Car({0, 0, 0}, 60.0f);  // 1.2 m a step, 0.3 m a substep
    auto& ball = Object("Ball", {0, 0, 0}, &car.transform()).AddComponent<SphereCollider>();
    ball.radius = 0.1f;
    BoxCollider& gate = StaticBox("Gate", {0, 0, 10.55f}, {4, 4, 0.1f});
    gate.isTrigger = true;
    Probe(gate.gameObject());
    Steps(20);
    EXPECT_THAT(Take(), ElementsAre("Gate.OnTriggerEnter(Ball)", "Gate.OnTriggerExit(Ball)"));
}

TEST_F(TriggerTest, ASceneUnloadEndsContactsWithoutCalls) {
    GameObject& car = Car();
    Part(car, "Body");
    Probe(car);
    Probe(Gate("Gate", 0.0f).gameObject());
    carBody->SetVelocity({0, 0, 0});
    Steps(2);
    EXPECT_EQ(Take().size(), 2u);
    engine.CreateEmptyScene("next");
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(world.colliderCount(), 0u);
    Steps(2);
}

}  // namespace
}  // namespace engine::physicstest
