/*
 * Keeps its progress in the image's own fill amount, adding Speed times game time each frame and
 * returning to 0 on the frame after it fills.
 */
#include "vehicle/fill1.h"

#include "platform/assets/registry.h"
#include "platform/engine/time.h"

void fill1::Update() {
    engine::Image* bar = my1.get();
    if (!bar) return;
    if (bar->fillAmount() < 1.0f)
        bar->SetFillAmount(bar->fillAmount() + Speed * engine::Time::deltaTime());
    else
        bar->SetFillAmount(0.0f);
}

STUNTDRIVE_REGISTER_COMPONENT(fill1, [](engine::TypeInfo<fill1>& t) {
    t.Field("my1", &fill1::my1).Field("Speed", &fill1::Speed);
});
