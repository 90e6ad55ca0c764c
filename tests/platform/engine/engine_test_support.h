#pragma once

#include <gmock/gmock.h>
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

namespace engine::enginetest {

// Every hook a Probe receives, written as "<name>.<Hook>", so one journal shows the order of
// calls across several objects.
using Journal = test_helpers::CallJournal;
using test_helpers::CountOf;
using test_helpers::OnlyHook;

class Probe : public Component {
  public:
    Probe(Journal& journal, std::string name) : notes_(journal, std::move(name)) {}

    // Runs after the hook was noted, for tests that make a hook do something.
    std::function<void(const std::string& hook)> react;

    const std::string& name() const { return notes_.name(); }
    void Note(const std::string& what) { notes_.Note(what); }

    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void FixedUpdate() override { Hook("FixedUpdate"); }
    void Update() override { Hook("Update"); }
    void LateUpdate() override { Hook("LateUpdate"); }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }

  private:
    void Hook(const std::string& hook) {
        Note(hook);
        if (react) react(hook);
    }

    test_helpers::CallRecorder notes_;
};

// One engine without store or settings, and an empty scene to build objects in.
class EngineTest : public ::testing::Test {
  protected:
    Journal journal;  // before the engine: its shutdown still writes OnDisable/OnDestroy here
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("test");

    Probe& AddProbe(GameObject& object, const std::string& name) {
        return object.AddComponent<Probe>(journal, name);
    }
    Probe& MakeProbe(const std::string& name, Transform* parent = nullptr) {
        return AddProbe(scene.CreateObject(name, parent), name);
    }
    void Frames(int count, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) engine.Frame(seconds);
    }
    // The journal from here on, so a test can look at one frame.
    Journal Take() { return std::exchange(journal, {}); }
    bool LogHas(const std::string& part) {
        for (const LogLine& line : engine.log().Lines())
            if (line.level == LogLevel::Error && line.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace engine::enginetest
