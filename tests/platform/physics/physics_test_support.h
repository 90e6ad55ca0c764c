#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "helpers/call_journal.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine::physicstest {

// Contact calls as "<receiver>.<Hook>(<other object>)", in the order they came.
using Journal = test_helpers::CallJournal;
using test_helpers::CountOf;
using test_helpers::OnlyHook;

class ContactProbe : public Component {
  public:
    ContactProbe(Journal& journal, std::string name) : notes_(journal, std::move(name)) {}

    // Runs after the call was noted, for tests that make a handler do something.
    std::function<void(const std::string& hook, Collider& other)> react;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { Note("OnTriggerEnter", other); }
    void OnTriggerExit(Collider& other) override { Note("OnTriggerExit", other); }
    void OnCollisionEnter(Collision& collision) override {
        collisions.push_back(collision);
        Note("OnCollisionEnter", *collision.collider);
    }

  private:
    void Note(const std::string& hook, Collider& other) {
        notes_.Note(hook, other.gameObject().name());
        if (react) react(hook, other);
    }
    test_helpers::CallRecorder notes_;
};

// One engine with a physics world and an empty scene; frames of exactly one fixed step.
class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr double kStep = 1.0 / 50.0;

    Journal journal;  // before the engine: shutdown may still write here
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("physics");
    PhysicsWorld& world = engine.AddService<PhysicsWorld>(engine);

    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(kStep);
    }
    GameObject& Object(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        if (parent)
            o.transform().SetLocalPosition(position);
        else
            o.transform().SetPosition(position);
        return o;
    }
    // A static box, `size` across, centred at `position`.
    BoxCollider& StaticBox(const std::string& name, const Vec3& position, const Vec3& size) {
        auto& box = Object(name, position).AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    // A dynamic body with one box collider on its own object.
    Rigidbody& DynamicBox(const std::string& name, const Vec3& position,
                          const Vec3& size = Vec3(1.0f), float mass = 1.0f) {
        GameObject& o = Object(name, position);
        o.AddComponent<BoxCollider>().size = size;
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetMass(mass);
        return rb;
    }
    ContactProbe& Probe(GameObject& object) {
        return object.AddComponent<ContactProbe>(journal, object.name());
    }
    Journal Take() { return std::exchange(journal, {}); }
    bool LogHas(const std::string& part) {
        for (const LogLine& line : engine.log().Lines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace engine::physicstest
