#include "ui/onoff.h"

#include <string>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace {

using Row = std::vector<engine::Ref<engine::GameObject>>;

void Show(const Row& row, std::int64_t index, bool shown) {
    if (index < 0 || index >= static_cast<std::int64_t>(row.size())) return;
    if (engine::GameObject* object = row[static_cast<size_t>(index)].get())
        object->SetActive(shown);
}

}  // namespace

void ONOFF::Start() {
    engine::Log& log = engine::Engine::Current().log();
    const std::string where = "ONOFF on '" + gameObject().Path() + "': ";
    // The sweep reads both rows at i and at i + half; rows that do not line up are a scene
    // mistake, reported once instead of lighting half a pattern.
    if (ObjsOn.size() != ObjsOff.size()) {
        log.Error(where + "ObjsOn has " + std::to_string(ObjsOn.size()) + " objects and ObjsOff " +
                  std::to_string(ObjsOff.size()) +
                  "; they must match, the lights stay as they are");
        return;
    }
    if (half < 0) {
        log.Error(where + "half is " + std::to_string(half) +
                  "; it must be 0 or more, the lights stay as they are");
        return;
    }
    // A gap only darkens one light, so the rest keep running.
    if (const std::string gap = FirstGap(); !gap.empty())
        log.Error(where + gap + " is empty; that light is skipped");
    StartSequence(Cycle());
}

std::string ONOFF::FirstGap() const {
    for (size_t i = 0; i < ObjsOn.size(); ++i)
        if (!ObjsOn[i]) return "ObjsOn[" + std::to_string(i) + "]";
    for (size_t i = 0; i < ObjsOff.size(); ++i)
        if (!ObjsOff[i]) return "ObjsOff[" + std::to_string(i) + "]";
    return {};
}

std::int64_t ONOFF::StepsPerSweep() const {
    // Read again for every step: a script may change the rows while the lights run.
    if (ObjsOn.size() != ObjsOff.size() || half < 0) return 0;
    return static_cast<std::int64_t>(ObjsOn.size()) - half;
}

bool ONOFF::Step(std::int64_t i, bool on) {
    if (i >= StepsPerSweep()) return false;
    const Row& lit = on ? ObjsOn : ObjsOff;
    const Row& dark = on ? ObjsOff : ObjsOn;
    for (std::int64_t index : {i, i + half}) {
        Show(lit, index, true);
        Show(dark, index, false);
    }
    return true;
}

engine::Sequence ONOFF::Cycle() {
    for (;;) {
        const bool on = check;
        check = !check;
        for (std::int64_t i = 0; Step(i, on); ++i) co_await engine::WaitSeconds(0.05);
        co_await engine::WaitRealtime(0.1);
    }
}

STUNTDRIVE_REGISTER_COMPONENT(ONOFF, [](engine::TypeInfo<ONOFF>& t) {
    t.Field("check", &ONOFF::check)
        .Field("ObjsOn", &ONOFF::ObjsOn)
        .Field("ObjsOff", &ONOFF::ObjsOff)
        .Field("half", &ONOFF::half);
});
