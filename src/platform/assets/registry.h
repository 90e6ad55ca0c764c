#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/field_node.h"
#include "platform/assets/json_number.h"
#include "platform/engine/class_state.h"
#include "platform/engine/math.h"

namespace engine {

// A data file that does not say what its reader needs. The loaders add the file, the object
// and the field to the message before it reaches the log.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a reference written in a data file into an object: {"ref": "path"} inside the file
// being read, {"scene": "path"} in the running scene. null is an empty reference.
class ReferenceResolver {
  public:
    virtual ~ReferenceResolver() = default;
    virtual GameObject* ResolveObject(const nlohmann::json& reference) = 0;
};

// ---------------------------------------------------------------- value codecs

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
template <class>
inline constexpr bool kAlwaysFalse = false;
std::string JsonKind(const nlohmann::json& v);
[[noreturn]] void Expected(const char* what, const nlohmann::json& v);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& v, bool& out, ReferenceResolver&) {
        if (!v.is_boolean()) detail::Expected("true or false", v);
        out = v.get<bool>();
    }
    static FieldNode Node(const bool& v) { return FieldNode::Of(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        const std::optional<T> value = JsonInteger<T>(v);
        if (!value) detail::Expected(IntegerRangeText<T>().c_str(), v);
        out = *value;
    }
    static FieldNode Node(const T& v) { return FieldNode::Of(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        if (!v.is_number()) detail::Expected("a number", v);
        out = v.get<T>();
    }
    static FieldNode Node(const T& v) { return FieldNode::Of(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& v, T& out, ReferenceResolver&) {
        using Raw = std::underlying_type_t<T>;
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
        return FieldNode::OfObject(c ? &c->gameObject() : nullptr, c);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& v, std::vector<T>& out, ReferenceResolver& r) {
        if (!v.is_array()) detail::Expected("a list", v);
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], items[i], r);
            } catch (const DataError& e) {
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
                FieldCodec<T>::Read(it.value(), items[it.key()], r);
            } catch (const DataError& e) {
                throw DataError(it.key() + ": " + e.what());
            }
        }
        out = std::move(items);
    }
    static FieldNode Node(const std::map<std::string, T>& v) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, item] : v) object[key] = FieldCodec<T>::Node(item).value;
        return FieldNode::Of(std::move(object));
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const nlohmann::json& v, std::array<T, N>& out, ReferenceResolver& r) {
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

// ---------------------------------------------------------------- descriptors

class FieldInfo {
  public:
    FieldInfo(std::string name, bool isStatic) : name_(std::move(name)), static_(isStatic) {}
    virtual ~FieldInfo() = default;
    const std::string& name() const { return name_; }
    bool isStatic() const { return static_; }
    // `self` is ignored for class-wide fields.
    virtual FieldNode Get(const Component* self) const = 0;
    virtual void Set(Component* self, const nlohmann::json& value, ReferenceResolver& r) const = 0;

  private:
    std::string name_;
    bool static_;
};

class OperationInfo {
  public:
    explicit OperationInfo(std::string name) : name_(std::move(name)) {}
    virtual ~OperationInfo() = default;
    const std::string& name() const { return name_; }
    // The argument kind the operation takes: "", "int", "float", "bool" or "string".
    virtual const char* argumentKind() const = 0;
    // Throws DataError when the argument does not fit.
    virtual void Call(Component& self, const nlohmann::json& argument) const = 0;

  private:
    std::string name_;
};

class TypeDescriptor {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using InstanceTest = std::function<bool(const Component&)>;

    TypeDescriptor(std::string name, std::type_index type, Factory factory, InstanceTest test)
        : name_(std::move(name)),
          type_(type),
          factory_(std::move(factory)),
          isInstance_(std::move(test)) {}

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    bool creatable() const { return static_cast<bool>(factory_); }
    std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }
    // True for components of this type and of types derived from it.
    bool IsInstance(const Component& c) const { return isInstance_(c); }

    const FieldInfo* FindField(const std::string& name) const;
    const OperationInfo* FindOperation(const std::string& name) const;
    const std::vector<std::shared_ptr<FieldInfo>>& fields() const { return fields_; }
    const std::vector<std::shared_ptr<OperationInfo>>& operations() const { return operations_; }

    void AddField(std::shared_ptr<FieldInfo> field);
    void AddOperation(std::shared_ptr<OperationInfo> op);
    // Fields and operations of the base type are found through this one, looked up when asked,
    // so the order in which types register does not matter.
    void SetBase(std::type_index base) { base_ = base; }
    const TypeDescriptor* base() const;

  private:
    std::string name_;
    std::type_index type_;
    Factory factory_;
    InstanceTest isInstance_;
    std::optional<std::type_index> base_;
    std::vector<std::shared_ptr<FieldInfo>> fields_;
    std::vector<std::shared_ptr<OperationInfo>> operations_;
    std::unordered_map<std::string, size_t> fieldIndex_;
    std::unordered_map<std::string, size_t> operationIndex_;
};

class TypeRegistry {
  public:
    static TypeRegistry& Global();
    TypeDescriptor& Add(std::unique_ptr<TypeDescriptor> descriptor);
    const TypeDescriptor* Find(const std::string& name) const;
    const TypeDescriptor* Find(std::type_index type) const;
    std::vector<const TypeDescriptor*> All() const;

  private:
    std::vector<std::unique_ptr<TypeDescriptor>> types_;
    std::unordered_map<std::string, TypeDescriptor*> byName_;
    std::unordered_map<std::type_index, TypeDescriptor*> byType_;
};

// ---------------------------------------------------------------- describing a type

namespace detail {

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
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() != 0;
        if (v.is_number_integer()) return v.get<std::int64_t>() != 0;
        Expected("true or false", v);
    } else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
        using Raw = typename std::conditional_t<std::is_enum_v<Plain>, std::underlying_type<Plain>,
                                                std::type_identity<Plain>>::type;
        if (!v.is_number_integer()) Expected("an integer", v);
        const std::optional<Raw> raw = JsonInteger<Raw>(v);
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
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    auto d = std::make_unique<TypeDescriptor>(
        name, std::type_index(typeid(T)), std::move(factory),
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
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
