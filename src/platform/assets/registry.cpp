/*
 * Reads vectors and colours from JSON, words the errors for mismatched values, and keeps the
 * process-wide table of component types. A lookup goes from the registry to a descriptor, then to
 * its own fields or operations, then up the chain of bases. Nothing here takes a lock, so adding
 * types must not overlap with lookups on another thread.
 */
#include "platform/assets/registry.h"

namespace engine {

namespace detail {

// Only numbers show their value, as dumped: 2.0 in an integer field gives "found the number 2.0",
// which tells it from 2.
std::string JsonKind(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::number_float:
            return "the number " + v.dump();
        default:
            return "the number " + v.dump();
    }
}

// Callers rely on this not returning: they go on to use the value as the right kind.
void Expected(const char* what, const nlohmann::json& v) {
    throw DataError(std::string("expected ") + what + ", found " + JsonKind(v));
}

}  // namespace detail

namespace {
// Whole numbers pass too. Large ones round to the nearest float: 16777217 becomes 16777216.
float Number(const nlohmann::json& v) {
    if (!v.is_number()) detail::Expected("a number", v);
    return v.get<float>();
}

// `out` must point at N floats in a row. A list needs exactly N items, while an object may name
// just some: {"y": 2} over (1, 1, 1) gives (1, 2, 1). Components are written as they are read, so
// an error midway leaves the earlier ones changed.
template <int N>
void ReadVector(const nlohmann::json& v, float* out, const char* const* keys, const char* what) {
    if (v.is_array() && v.size() == N) {
        for (int i = 0; i < N; ++i) out[i] = Number(v[static_cast<size_t>(i)]);
    } else if (v.is_object()) {
        for (int i = 0; i < N; ++i) {
            auto it = v.find(keys[i]);
            if (it != v.end()) out[i] = Number(*it);
        }
    } else {
        detail::Expected(what, v);
    }
}
}  // namespace

void FieldCodec<Vec3>::Read(const nlohmann::json& v, Vec3& out, ReferenceResolver&) {
    static const char* const keys[] = {"x", "y", "z"};
    ReadVector<3>(v, &out.x, keys, "[x, y, z]");
}

void FieldCodec<Vec2>::Read(const nlohmann::json& v, Vec2& out, ReferenceResolver&) {
    static const char* const keys[] = {"x", "y"};
    ReadVector<2>(v, &out.x, keys, "[x, y]");
}

void FieldCodec<glm::vec4>::Read(const nlohmann::json& v, glm::vec4& out, ReferenceResolver&) {
    static const char* const keys[] = {"r", "g", "b", "a"};
    // Three numbers make an opaque colour: [1, 0, 0] reads as (1, 0, 0, 1). The object form
    // without "a" keeps the alpha already in `out`.
    if (v.is_array() && v.size() == 3) {
        for (int i = 0; i < 3; ++i) (&out.x)[i] = Number(v[static_cast<size_t>(i)]);
        out.w = 1.0f;
        return;
    }
    ReadVector<4>(v, &out.x, keys, "[r, g, b, a]");
}

// Null when no base was set, and also while the base type is not registered.
const TypeDescriptor* TypeDescriptor::base() const {
    return base_ ? TypeRegistry::Global().Find(*base_) : nullptr;
}

// The type's own field hides a base field of the same name. The test against `this` stops endless
// recursion when a type names itself as its base.
const FieldInfo* TypeDescriptor::FindField(const std::string& name) const {
    auto it = fieldIndex_.find(name);
    if (it != fieldIndex_.end()) return fields_[it->second].get();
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
    // The size before the push is the new field's position. A repeated name points the index at
    // the later field, while the earlier one stays in the list.
    fieldIndex_[field->name()] = fields_.size();
    fields_.push_back(std::move(field));
}

void TypeDescriptor::AddOperation(std::shared_ptr<OperationInfo> op) {
    operationIndex_[op->name()] = operations_.size();
    operations_.push_back(std::move(op));
}

// Built on the first call, so static initialisers in any source file can register types, whatever
// order they run in.
TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

TypeDescriptor& TypeRegistry::Add(std::unique_ptr<TypeDescriptor> descriptor) {
    // Taken before the move below; the descriptor's address stays the same when its owner goes
    // into the vector.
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

// Matches the exact type only; a derived type that is not registered does not find its base.
const TypeDescriptor* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// In order of registration, which across source files depends on the order of static
// initialisation.
std::vector<const TypeDescriptor*> TypeRegistry::All() const {
    std::vector<const TypeDescriptor*> all;
    for (const auto& t : types_) all.push_back(t.get());
    return all;
}

}  // namespace engine
