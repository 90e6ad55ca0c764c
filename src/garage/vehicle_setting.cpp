/*
 * Translates a VehicleSetting from JSON and into a field tree, handing each member to the codec of
 * its own type.
 */
#include "garage/vehicle_setting.h"

namespace engine {

// A key that is absent leaves its member in out unchanged. An unknown key throws, so a misspelt
// name is reported and not ignored.
void FieldCodec<VehicleSetting>::Read(const nlohmann::json& v, VehicleSetting& out,
                                      ReferenceResolver& r) {
    if (!v.is_object()) detail::Expected("an object with name and vehicle", v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "name")
            FieldCodec<std::string>::Read(it.value(), out.name, r);
        else if (it.key() == "vehicle")
            FieldCodec<Ref<GameObject>>::Read(it.value(), out.vehicle, r);
        else
            throw DataError("unknown key '" + it.key() + "' (expected name or vehicle)");
    }
}

// The names here are the keys Read accepts, so a new member has to be added in both.
FieldNode FieldCodec<VehicleSetting>::Node(const VehicleSetting& v) {
    return FieldNode::OfRecord({{"name", FieldCodec<std::string>::Node(v.name)},
                                {"vehicle", FieldCodec<Ref<GameObject>>::Node(v.vehicle)}});
}

}  // namespace engine
