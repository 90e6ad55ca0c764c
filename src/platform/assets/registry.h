/*
 * Converts component fields to and from JSON, with one FieldCodec specialisation for each kind of
 * type. Read checks the JSON value before storing it, and Node wraps the current value in a
 * FieldNode for display. The codecs of containers and atomics hand each element to the codec of
 * its own type, so a list of component references needs no code of its own. The ReferenceResolver
 * is passed down through them for the Ref codecs, which use it to turn data into live objects.
 */
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/reflection/property_field.h"
#include "platform/reflection/type_info.h"

// What a component's registration needs: the type description (platform/reflection) and the
// codecs that read and show the values of the engine's types in data files and scripts.

namespace engine {

// ---------------------------------------------------------------- value codecs

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& v, bool& out, ReferenceResolver&) {
        if (!v.is_boolean()) detail::Expected("true or false", v);
        out = v.get<bool>();
    }
    static FieldNode Node(const bool& v) { return FieldNode::Of(v); }
};

// bool counts as an integral type in C++, so it is excluded here and keeps its own codec, which
// takes only true or false.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        const std::optional<T> value = JsonInteger<T>(v);
        // detail::Expected must not return: the next line dereferences `value`, which is empty
        // here. The other codecs rely on this in the same way.
        if (!value) detail::Expected(IntegerRangeText<T>().c_str(), v);
        out = *value;
    }
    static FieldNode Node(const T& v) { return FieldNode::Of(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        // Whole numbers pass this test too, so a float field accepts 2 as well as 2.0.
        if (!v.is_number()) detail::Expected("a number", v);
        out = v.get<T>();
    }
    static FieldNode Node(const T& v) { return FieldNode::Of(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        using Raw = std::underlying_type_t<T>;
        // Two checks give two messages: one for a value that is no integer at all, such as a name
        // in quotes, and one for an integer the underlying type cannot hold. The range is that of
        // the underlying type, not the list of enumerators.
        if (!v.is_number_integer()) detail::Expected("an integer", v);
        const std::optional<Raw> raw = JsonInteger<Raw>(v);
        if (!raw) detail::Expected(IntegerRangeText<Raw>().c_str(), v);
        out = static_cast<T>(*raw);
    }
    static FieldNode Node(const T& v) {
        return FieldNode::Of(static_cast<std::underlying_type_t<T>>(v));
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& v, std::string& out, ReferenceResolver&) {
        if (!v.is_string()) detail::Expected("a string", v);
        out = v.get<std::string>();
    }
    static FieldNode Node(const std::string& v) { return FieldNode::Of(v); }
};

template <>
struct FieldCodec<Vec3> {
    static void Read(const nlohmann::json& v, Vec3& out, ReferenceResolver&);
    static FieldNode Node(const Vec3& v) { return FieldNode::Of({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vec2> {
    static void Read(const nlohmann::json& v, Vec2& out, ReferenceResolver&);
    static FieldNode Node(const Vec2& v) { return FieldNode::Of({v.x, v.y}); }
};

template <>
struct FieldCodec<glm::vec4> {  // colours, r g b a from 0 to 1
    static void Read(const nlohmann::json& v, glm::vec4& out, ReferenceResolver&);
    static FieldNode Node(const glm::vec4& v) { return FieldNode::Of({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<AssetReference> {
    static void Read(const nlohmann::json& v, AssetReference& out, ReferenceResolver&) {
        // null clears the reference, and Node shows an empty one as null, so the two directions
        // match.
        if (v.is_null()) {
            out = {};
        } else if (v.is_string()) {
            out = {v.get<std::string>()};
        } else {
            detail::Expected("an asset path or null", v);
        }
    }
    static FieldNode Node(const AssetReference& v) {
        return FieldNode::Of(v.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.path));
    }
};

template <class T>
struct FieldCodec<std::atomic<T>> {
    static void Read(const nlohmann::json& v, std::atomic<T>& out, ReferenceResolver& r) {
        // The value is read into a local and stored in one step, so another thread loads either
        // the old value or the complete new one. If Read throws, the old value stays.
        T value{};
        FieldCodec<T>::Read(v, value, r);
        out.store(value);
    }
    static FieldNode Node(const std::atomic<T>& v) { return FieldCodec<T>::Node(v.load()); }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Read(const nlohmann::json& v, Ref<GameObject>& out, ReferenceResolver& r) {
        out = Ref<GameObject>(r.ResolveObject(v));
    }
    static FieldNode Node(const Ref<GameObject>& v) { return FieldNode::OfObject(v.get()); }
};

// A reference to a component: the object is named in the data, the component is the first of
// the field's type on it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const nlohmann::json& v, Ref<T>& out, ReferenceResolver& r) {
        GameObject* object = r.ResolveObject(v);
        // No object means the reference is cleared without an error. An object that lacks the
        // component is an error, because the data then names something the field cannot hold.
        if (!object) {
            out = {};
            return;
        }
        T* component = object->GetComponent<T>();
        if (!component)
            throw DataError("object '" + object->Path() + "' has no component of the field's type");
        out = Ref<T>(component);
    }
    static FieldNode Node(const Ref<T>& v) {
        T* c = v.get();
        // An unset reference has no component to ask for its object, so both arguments are null in
        // that case.
        return FieldNode::OfObject(c ? &c->gameObject() : nullptr, c);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& v, std::vector<T>& out, ReferenceResolver& r) {
        if (!v.is_array()) detail::Expected("a list", v);
        // The list is built aside and moved into `out` at the end, so a bad element leaves the old
        // list untouched. Elements start from their defaults, not from the items they replace.
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], items[i], r);
            } catch (const DataError& e) {
                // Each level puts its index in front, so the message gives the path to the bad
                // value: in a list of lists, an error in the third item of the second list starts
                // with "[1]: [2]: ".
                throw DataError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        out = std::move(items);
    }
    static FieldNode Node(const std::vector<T>& v) {
        std::vector<FieldNode> items;
        items.reserve(v.size());
        for (const T& item : v) items.push_back(FieldCodec<T>::Node(item));
        return FieldNode::OfList(std::move(items));
    }
};

// Named values (an animator's parameters): a JSON object in data, shown as one.
template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void Read(const nlohmann::json& v, std::map<std::string, T>& out, ReferenceResolver& r) {
        if (!v.is_object()) detail::Expected("an object", v);
        std::map<std::string, T> items;
        for (auto it = v.begin(); it != v.end(); ++it) {
            try {
                // Indexing creates the entry with a default value, which Read then fills. As with
                // lists, the result replaces the whole map: names absent from the data are
                // dropped, not kept.
                FieldCodec<T>::Read(it.value(), items[it.key()], r);
            } catch (const DataError& e) {
                throw DataError(it.key() + ": " + e.what());
            }
        }
        out = std::move(items);
    }
    static FieldNode Node(const std::map<std::string, T>& v) {
        nlohmann::json object = nlohmann::json::object();
        // Only the JSON value of each item's node is used, since the map is shown as a single
        // object and not as a list of nodes.
        for (const auto& [key, item] : v) object[key] = FieldCodec<T>::Node(item).value;
        return FieldNode::Of(std::move(object));
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const nlohmann::json& v, std::array<T, N>& out, ReferenceResolver& r) {
        // A fixed array takes a shorter list but never a longer one. Elements are read in place,
        // so those past the end of the list keep their values: [7, 8] read into {1, 2, 3} gives
        // {7, 8, 3}.
        if (!v.is_array() || v.size() > N)
            detail::Expected(("a list of at most " + std::to_string(N)).c_str(), v);
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], out[i], r);
            } catch (const DataError& e) {
                throw DataError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static FieldNode Node(const std::array<T, N>& v) {
        std::vector<FieldNode> items;
        for (const T& item : v) items.push_back(FieldCodec<T>::Node(item));
        return FieldNode::OfList(std::move(items));
    }
};

}  // namespace engine
