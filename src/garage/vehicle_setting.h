#pragma once

#include <string>

#include "platform/assets/registry.h"
#include "platform/base/ref.h"
#include "platform/engine/game_object.h"

// One showroom slot: the car's display name and the car object shown for it (filled in when the
// garage has streamed its cars).
struct VehicleSetting {
    std::string name = "Car 1";
    engine::Ref<engine::GameObject> vehicle;
};

// {"name": "Comet", "vehicle": {"ref": "..."}}; both keys may be left out.
template <>
struct engine::FieldCodec<VehicleSetting> {
    static void Read(const nlohmann::json& v, VehicleSetting& out, ReferenceResolver& r);
    static FieldNode Node(const VehicleSetting& v);
};
