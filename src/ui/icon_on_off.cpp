#include "ui/icon_on_off.h"

#include <string>
#include <utility>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace {

using Row = std::vector<engine::Ref<engine::GameObject>>;

void Switch(const Row& row, bool shown) {
    for (const auto& entry : row)
        if (engine::GameObject* object = entry.get()) object->SetActive(shown);
}

}  // namespace

void IconOnOff::OnEnable() {
    if (!Enable) return;
    // The icons shown with the panel are meant to be all there; a gap is a scene mistake
    // worth a line, not a reason to leave the other icons wrong.
    for (const auto& [row, name] : {std::pair{&On, "On"}, std::pair{&Off, "Off"}})
        for (size_t i = 0; i < row->size(); ++i)
            if (!(*row)[i])
                engine::Engine::Current().log().Error("IconOnOff on '" + gameObject().Path() +
                                                      "': " + name + "[" + std::to_string(i) +
                                                      "] is empty; it is skipped");
    Switch(On, true);
    Switch(Off, false);
}

void IconOnOff::OnDisable() {
    if (!Disable) return;
    // Hidden or switched off, the panel has stopped being active or enabled by now. Still both
    // means the panel is being destroyed, its scene perhaps with it: showing icons then would
    // wake objects that are already being torn down.
    if (enabled() && gameObject().activeInHierarchy()) return;
    Switch(NewOn, true);
    Switch(NewOff, false);
}

STUNTDRIVE_REGISTER_COMPONENT(IconOnOff, [](engine::TypeInfo<IconOnOff>& t) {
    t.Field("Enable", &IconOnOff::Enable)
        .Field("On", &IconOnOff::On)
        .Field("Off", &IconOnOff::Off)
        .Field("Disable", &IconOnOff::Disable)
        .Field("NewOn", &IconOnOff::NewOn)
        .Field("NewOff", &IconOnOff::NewOff);
});
