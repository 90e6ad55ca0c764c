#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/reflection/data_error.h"
#include "platform/reflection/field_node.h"

namespace engine {

class Component;

// What data files, scripts and delayed calls know of a component type: its name, how to make
// one, its fields and its operations. Types register themselves from static initialisers.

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
    // A template only so that this header needs no complete Component: the call site has one.
    template <class C = Component>
    std::unique_ptr<C> Create() const {
        return factory_ ? factory_() : nullptr;
    }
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

}  // namespace engine
