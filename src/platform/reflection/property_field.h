#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/reflection/type_info.h"

namespace engine {

namespace detail {

// A registered field that data files read and write through the component's own getter and
// setter, so a value loaded from a file passes the same checks as one set in code.
template <class T, class V, class GetFn, class SetFn>
class PropertyField final : public FieldInfo {
  public:
    PropertyField(std::string name, GetFn get, SetFn set)
        : FieldInfo(std::move(name), false), get_(std::move(get)), set_(std::move(set)) {}

    FieldNode Get(const Component* self) const override {
        return FieldCodec<V>::Node(std::invoke(get_, *static_cast<const T*>(self)));
    }
    void Set(Component* self, const nlohmann::json& v, ReferenceResolver& r) const override {
        // Starts from the current value, as a member field does: codecs that read part of a
        // value ({"x": 1920}) keep the rest.
        V value = std::invoke(get_, *static_cast<const T*>(self));
        FieldCodec<V>::Read(v, value, r);
        std::invoke(set_, *static_cast<T*>(self), std::move(value));
    }

  private:
    GetFn get_;
    SetFn set_;
};

}  // namespace detail

// Registers `name` as a field read through `get` and written through `set` (member function
// pointers or lambdas taking the component). The setter may throw DataError to refuse a value.
template <class T, class GetFn, class SetFn>
TypeInfo<T>& AddProperty(TypeInfo<T>& t, const char* name, GetFn get, SetFn set) {
    using V = std::remove_cvref_t<std::invoke_result_t<GetFn, const T&>>;
    t.descriptor().AddField(std::make_shared<detail::PropertyField<T, V, GetFn, SetFn>>(
        name, std::move(get), std::move(set)));
    return t;
}

// Registers an enum member whose data value must name one of the enumerators 0..last.
template <class T, class E, class C>
TypeInfo<T>& AddEnumField(TypeInfo<T>& t, const char* name, E C::*member, E last) {
    static_assert(std::is_enum_v<E> && std::is_base_of_v<C, T>);
    return AddProperty(
        t, name, [member](const T& self) { return self.*member; },
        [member, last](T& self, E value) {
            const auto raw = static_cast<std::underlying_type_t<E>>(value);
            const auto max = static_cast<std::underlying_type_t<E>>(last);
            if (raw < 0 || raw > max)
                throw DataError("expected an integer from 0 to " + std::to_string(max) +
                                ", found " + std::to_string(raw));
            self.*member = value;
        });
}

// Data values that must be real numbers: +-inf and NaN are refused with a clear message.
inline float RequireFinite(float value) {
    if (!std::isfinite(value)) throw DataError("expected a finite number");
    return value;
}

}  // namespace engine
