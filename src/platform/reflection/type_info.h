/*
 * Builds the run-time description of component types, through which data files and scripts reach
 * their fields and operations by name. RegisterType adds a descriptor to the global registry, then
 * lets a describe function fill it through TypeInfo. Fields pass JSON through FieldCodec,
 * operations through ConvertArgument. Both reach members by an unchecked static_cast, so callers
 * must pass a component that really is a T. Static fields also leave their start value with
 * ClassWideState.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/reflection/class_state.h"
#include "platform/reflection/data_error.h"
#include "platform/reflection/field_node.h"
#include "platform/reflection/json_number.h"
#include "platform/reflection/type_registry.h"

namespace engine {

// How a field's value is read from data and shown to scripts: FieldCodec<T>::Read(json, T&,
// ReferenceResolver&) and FieldCodec<T>::Node(const T&). The codecs of the engine's value types
// live with the data reader (platform/assets/registry.h); a type registered with a field of a
// type that has no codec in view does not compile.
template <class T, class Enable = void>
struct FieldCodec;

namespace detail {

// Depends on a template parameter, so the static_assert using it fires only when that branch is
// instantiated.
template <class>
inline constexpr bool kAlwaysFalse = false;

// C is the class that declares the member and may be a base of T: a pointer to an inherited member
// has the base's type. Set reads straight into the member, so no setter runs, unlike
// PropertyField.
template <class T, class M, class C>
class MemberField final : public FieldInfo {
  public:
    MemberField(std::string name, M C::*member) : FieldInfo(std::move(name), false), m_(member) {}
    FieldNode Get(const Component* self) const override {
        return FieldCodec<M>::Node(static_cast<const T*>(self)->*m_);
    }
    void Set(Component* self, const nlohmann::json& v, ReferenceResolver& r) const override {
        FieldCodec<M>::Read(v, static_cast<T*>(self)->*m_, r);
    }

  private:
    M C::*m_;
};

// The variable belongs to no instance, so Get and Set ignore the component passed to them.
template <class V>
class StaticField final : public FieldInfo {
  public:
    StaticField(std::string name, V* variable) : FieldInfo(std::move(name), true), v_(variable) {}
    FieldNode Get(const Component*) const override { return FieldCodec<V>::Node(*v_); }
    void Set(Component*, const nlohmann::json& v, ReferenceResolver& r) const override {
        FieldCodec<V>::Read(v, *v_, r);
    }

  private:
    V* v_;
};

template <class A>
std::remove_cvref_t<A> ConvertArgument(const nlohmann::json& v) {
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Plain, bool>) {
        if (v.is_boolean()) return v.get<bool>();
        // Numbers count as true unless zero: 2 gives true, 0 false. A float such as 1.0 matches no
        // test and is refused.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() != 0;
        if (v.is_number_integer()) return v.get<std::int64_t>() != 0;
        Expected("true or false", v);
    } else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
        using Raw = typename std::conditional_t<std::is_enum_v<Plain>, std::underlying_type<Plain>,
                                                std::type_identity<Plain>>::type;
        // JsonInteger alone would take 2.0; this test refuses floats first, even whole ones.
        if (!v.is_number_integer()) Expected("an integer", v);
        const std::optional<Raw> raw = JsonInteger<Raw>(v);
        // For an 8-bit signed type, 300 gives "expected an integer from -128 to 127, found the
        // number 300". An enum is checked against its underlying type's range, not its
        // enumerators.
        if (!raw) Expected(IntegerRangeText<Raw>().c_str(), v);
        return static_cast<Plain>(*raw);
    } else if constexpr (std::is_floating_point_v<Plain>) {
        if (v.is_number()) return v.get<Plain>();
        Expected("a number", v);
    } else if constexpr (std::is_same_v<Plain, std::string>) {
        if (v.is_string()) return v.get<std::string>();
        Expected("a string", v);
    } else {
        static_assert(kAlwaysFalse<A>,
                      "operations take no argument or one int, float, bool or string");
    }
}

// Tests types in the same order as ConvertArgument; bool comes first because it is integral too.
// The last branch can say "string" because ConvertArgument does not compile for other types.
template <class A>
constexpr const char* ArgumentKind() {
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Plain, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>)
        return "int";
    else if constexpr (std::is_floating_point_v<Plain>)
        return "float";
    else
        return "string";
}

template <class T, class Fn>
class MemberOperation;

// Matches non-const member functions only; a const one falls to the undefined primary template and
// does not compile.
template <class T, class R, class C, class... A>
class MemberOperation<T, R (C::*)(A...)> final : public OperationInfo {
    static_assert(sizeof...(A) <= 1, "operations take no argument or one");

  public:
    MemberOperation(std::string name, R (C::*fn)(A...)) : OperationInfo(std::move(name)), fn_(fn) {}
    const char* argumentKind() const override {
        if constexpr (sizeof...(A) == 0)
            return "";
        else
            return ArgumentKind<A...>();
    }
    void Call(Component& self, const nlohmann::json& arg) const override {
        T& target = static_cast<T&>(self);
        if constexpr (sizeof...(A) == 0) {
            (void)arg;
            (void)(target.*fn_)();
        } else {
            // Null stands for a missing argument, so it is refused here by the operation's name
            // before any conversion. The operation's result is dropped.
            if (arg.is_null()) throw DataError(name() + " needs an argument");
            (void)(target.*fn_)(ConvertArgument<A...>(arg));
        }
    }

  private:
    R (C::*fn_)(A...);
};

}  // namespace detail

template <class T>
class TypeInfo {
  public:
    explicit TypeInfo(TypeDescriptor& d) : d_(d) {}

    template <class M, class C>
    TypeInfo& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        d_.AddField(std::make_shared<detail::MemberField<T, M, C>>(name, member));
        return *this;
    }
    // A class-wide field: scripts reach it as `Type.name`, and its value as of now (its start
    // value, when registered where it is defined) comes back at every game host's start.
    template <class V>
    TypeInfo& Static(const char* name, V* variable) {
        d_.AddField(std::make_shared<detail::StaticField<V>>(name, variable));
        // Both the field and the restore step keep this raw pointer, so the variable must live as
        // long as the process.
        RememberStartValue(d_.name() + "." + name, variable);
        return *this;
    }
    template <class Fn>
    TypeInfo& Operation(const char* name, Fn fn) {
        d_.AddOperation(std::make_shared<detail::MemberOperation<T, Fn>>(name, fn));
        return *this;
    }
    // The fields and operations described for a base type are this type's too.
    template <class B>
    TypeInfo& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // Passes B's type identity, not its descriptor: static initialisers in different .cpp
        // files run in no fixed order, so B may not be registered yet.
        d_.SetBase(typeid(B));
        return *this;
    }
    TypeDescriptor& descriptor() { return d_; }

  private:
    TypeDescriptor& d_;
};

template <class T>
TypeDescriptor& RegisterType(const std::string& name, void (*describe)(TypeInfo<T>&)) {
    TypeDescriptor::Factory factory;
    // An abstract type, or one without a default constructor, is still registered, but its factory
    // keeps its default value.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // The dynamic_cast test also accepts components of classes derived from T.
    auto d = std::make_unique<TypeDescriptor>(
        name, std::type_index(typeid(T)), std::move(factory),
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    // Ownership moves to the registry here, so the description below is written through the
    // returned reference. A null describe leaves the type without fields or operations.
    TypeDescriptor& ref = TypeRegistry::Global().Add(std::move(d));
    if (describe) {
        TypeInfo<T> info(ref);
        describe(info);
    }
    return ref;
}

// Registers a component type from a static initialiser in its .cpp:
//   STUNTDRIVE_REGISTER_COMPONENT(VRO_PlayUI, [](engine::TypeInfo<VRO_PlayUI>& t) { ... });
#define STUNTDRIVE_REGISTER_COMPONENT(Type, ...)                            \
    static const ::engine::TypeDescriptor& stuntdrive_registration_##Type = \
        ::engine::RegisterType<Type>(#Type, +(__VA_ARGS__))

}  // namespace engine
