/*
 * Resolves component types by name or C++ type, and their fields and operations by name. A lookup
 * tries the descriptor's own index first, then climbs through base(), which asks the global
 * registry again at each step. Misses come back as null.
 */
#include "platform/reflection/type_registry.h"

namespace engine {

const TypeDescriptor* TypeDescriptor::base() const {
    return base_ ? TypeRegistry::Global().Find(*base_) : nullptr;
}

const FieldInfo* TypeDescriptor::FindField(const std::string& name) const {
    auto it = fieldIndex_.find(name);
    if (it != fieldIndex_.end()) return fields_[it->second].get();
    // Null while the base is unregistered, so a later call may still succeed; the self check stops
    // a type that is its own base from recursing forever.
    const TypeDescriptor* b = base();
    return b && b != this ? b->FindField(name) : nullptr;
}

const OperationInfo* TypeDescriptor::FindOperation(const std::string& name) const {
    auto it = operationIndex_.find(name);
    if (it != operationIndex_.end()) return operations_[it->second].get();
    const TypeDescriptor* b = base();
    return b && b != this ? b->FindOperation(name) : nullptr;
}

void TypeDescriptor::AddField(std::shared_ptr<FieldInfo> field) {
    // Read before the push, the size is the new field's slot.
    fieldIndex_[field->name()] = fields_.size();
    fields_.push_back(std::move(field));
}

void TypeDescriptor::AddOperation(std::shared_ptr<OperationInfo> op) {
    operationIndex_[op->name()] = operations_.size();
    operations_.push_back(std::move(op));
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

TypeDescriptor& TypeRegistry::Add(std::unique_ptr<TypeDescriptor> descriptor) {
    // Taken before the move empties the pointer; the descriptor itself stays put when types_
    // grows, so the maps' raw pointers hold.
    TypeDescriptor& ref = *descriptor;
    byName_[ref.name()] = &ref;
    byType_.insert_or_assign(ref.type(), &ref);
    types_.push_back(std::move(descriptor));
    return ref;
}

const TypeDescriptor* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeDescriptor* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeDescriptor*> TypeRegistry::All() const {
    std::vector<const TypeDescriptor*> all;
    for (const auto& t : types_) all.push_back(t.get());
    return all;
}

}  // namespace engine
