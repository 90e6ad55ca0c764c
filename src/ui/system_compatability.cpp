#include "ui/system_compatability.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "ui/set_quality.h"

void SystemCompatability::Start() {
    BestGraphics();
}

void SystemCompatability::BestGraphics() {
    const int mb = engine::Engine::Current().device().SystemMemoryMB();
    int level;
    if (mb < 2000)
        level = 0;
    else if (mb <= 4000)
        // Exactly 2000 MB falls between the bands below and above it; such a device is a
        // 2 GB phone like those just above it, so it gets their level rather than the lowest.
        level = 1;
    else if (mb <= 6000)
        level = 2;
    else
        level = 3;
    quality::SwitchTo(level);
}

STUNTDRIVE_REGISTER_COMPONENT(SystemCompatability, [](engine::TypeInfo<SystemCompatability>& t) {
    t.Operation("BestGraphics", &SystemCompatability::BestGraphics);
});
