/*
 * Parses paths such as Type.field[2]/Other.active and follows them through the live game.
 * ParsePath checks the syntax alone and yields a leading type plus a list of steps. ResolvePath
 * picks a start, either a static field or the type's live instance, and then moves a Cursor along
 * one step at a time, each step replacing the node it stands on. Syntax errors are
 * std::invalid_argument; a path that leads nowhere is a PathError, whose flag says whether waiting
 * could help.
 */
#include "platform/automation/path_resolver.h"

#include <cctype>
#include <charconv>
#include <typeindex>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

bool IsNameChar(char c) {
    // The cast is needed because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// `column` is counted from 0 here and shown from 1.
[[noreturn]] void Malformed(const std::string& text, size_t column, const std::string& what) {
    throw std::invalid_argument("path '" + text + "', column " + std::to_string(column + 1) + ": " +
                                what);
}

// Advances `i` past the name and leaves it on the first character that does not belong to it. A
// digit may come first; ParsePath checks the start of the leading type itself.
std::string ReadName(const std::string& text, size_t& i, const char* what) {
    const size_t start = i;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    if (i == start) Malformed(text, start, std::string("expected ") + what);
    return text.substr(start, i - start);
}

const char* const kObjectProperties = ".active, .activeSelf, .name, .tag and .position";

// Where resolution stands: a node, and for a component the type it was reached as, so that a
// field is looked up on the type the path named even when the instance is of a derived type.
struct Cursor {
    FieldNode node;
    const TypeDescriptor* type = nullptr;
    std::string where;  // the path so far, for messages
};

// Looks on the type the path named, then on the instance's exact type, and last on whichever
// registered types it is an instance of. With the named type first, a field that a derived type
// declares again under the same name does not hide the one the path asked for. Null means that
// none of them has the field.
const FieldInfo* FindFieldFor(const Component& component, const TypeDescriptor* named,
                              const std::string& name) {
    if (named)
        if (const FieldInfo* f = named->FindField(name)) return f;
    TypeRegistry& registry = TypeRegistry::Global();
    if (const TypeDescriptor* exact = registry.Find(std::type_index(typeid(component))))
        if (const FieldInfo* f = exact->FindField(name)) return f;
    // An unregistered derived type still has the fields its registered bases describe.
    for (const TypeDescriptor* t : registry.All())
        if (t->IsInstance(component))
            if (const FieldInfo* f = t->FindField(name)) return f;
    return nullptr;
}

std::string TypeNameOf(const Component& component, const TypeDescriptor* named) {
    return named ? named->name() : component.TypeName();
}

// `found` separates "no such property" from a property whose value happens to be empty. The names
// here must agree with kObjectProperties and with the list in ResolvePath.
FieldNode ObjectProperty(const GameObject& object, const std::string& name, bool& found) {
    found = true;
    if (name == "active") return FieldNode::Of(object.activeInHierarchy());
    if (name == "activeSelf") return FieldNode::Of(object.activeSelf());
    if (name == "name") return FieldNode::Of(object.name());
    if (name == "tag") return FieldNode::Of(object.tag());
    if (name == "position") {
        const Vec3 p = object.transform().position();
        return FieldNode::Of({p.x, p.y, p.z});
    }
    found = false;
    return {};
}

// Takes one `.name` step. Plain values are searched by key and lists by member name; an object is
// asked for a component field first and for its own properties second. c.type is cleared on
// success, since the type the path named says nothing about the node just reached.
void StepMember(Cursor& c, const std::string& name) {
    FieldNode& node = c.node;
    // The caller extends `where` after the step has succeeded, so messages name the part of the
    // path that did resolve.
    const std::string at = c.where;
    switch (node.kind) {
        case FieldNode::Kind::Value: {
            if (node.value.is_object()) {
                auto it = node.value.find(name);
                if (it == node.value.end())
                    throw PathError(
                        at + " has no key '" + name + "' (it holds " + node.value.dump() + ")",
                        false);
                // The entry lives inside the node being replaced; the new node is built from it
                // before the assignment.
                node = FieldNode::Of(*it);
                c.type = nullptr;
                return;
            }
            throw PathError(
                at + " is the value " + node.value.dump() + ", which has no '." + name + "'",
                false);
        }
        case FieldNode::Kind::List:
            if (const FieldNode* member = node.Member(name)) {
                // `member` points into `node`, so it is copied out before `node` is overwritten.
                FieldNode item = *member;
                node = std::move(item);
                c.type = nullptr;
                return;
            }
            if (!node.memberNames.empty())
                throw PathError(at + " has no member '" + name + "'", false);
            throw PathError(at + " is a list of " + std::to_string(node.items.size()) +
                                " items: pick one with [i] before '." + name + "'",
                            false);
        case FieldNode::Kind::Object:
            break;
    }
    // An empty reference may be filled in later, so this error is not permanent.
    GameObject* object = node.object.get();
    if (!object)
        throw PathError(at + " is none (an empty reference), so it has no '." + name + "'", false);
    if (Component* component = node.component.get()) {
        // A component without the field falls through to the object's properties, which is how
        // Type.active works on a type that has no `active` field of its own.
        if (const FieldInfo* field = FindFieldFor(*component, c.type, name)) {
            node = field->Get(component);
            c.type = nullptr;
            return;
        }
    }
    bool isProperty = false;
    FieldNode property = ObjectProperty(*object, name, isProperty);
    if (isProperty) {
        node = std::move(property);
        c.type = nullptr;
        return;
    }
    // Permanent, because the fields of a type do not change while the game runs.
    if (const Component* component = node.component.get())
        throw PathError(TypeNameOf(*component, c.type) + " has no field '" + name +
                            "' (and an object has only " + kObjectProperties + ")",
                        true);
    throw PathError(at + " is the object '" + object->Path() + "', which has only " +
                        kObjectProperties + "; write /Type." + name +
                        " for a field of a component on it",
                    true);
}

// Takes one `[i]` step on a list node or a JSON array. Other kinds are refused at once; an index
// past the end falls through to the last throw, which is not permanent because a list can grow.
void StepIndex(Cursor& c, size_t index) {
    FieldNode& node = c.node;
    size_t size = 0;
    if (node.kind == FieldNode::Kind::List) {
        size = node.items.size();
        if (index < size) {
            // The item is moved to a local first, as assigning to `node` destroys the list that
            // holds it.
            FieldNode item = std::move(node.items[index]);
            node = std::move(item);
            c.type = nullptr;
            return;
        }
    } else if (node.kind == FieldNode::Kind::Value && node.value.is_array()) {
        size = node.value.size();
        if (index < size) {
            node = FieldNode::Of(node.value[index]);
            return;
        }
    } else {
        throw PathError(
            c.where + " is " +
                (node.kind == FieldNode::Kind::Object ? "an object"
                                                      : "the value " + node.value.dump()) +
                ", not a list, so it has no [" + std::to_string(index) + "]",
            false);
    }
    throw PathError("index " + std::to_string(index) + " is out of range: " + c.where + " has " +
                        std::to_string(size) + (size == 1 ? " item" : " items"),
                    false);
}

const TypeDescriptor& NamedType(const std::string& name) {
    const TypeDescriptor* type = TypeRegistry::Global().Find(name);
    if (!type) throw PathError("there is no component type '" + name + "'", true);
    return *type;
}

void StepComponent(Cursor& c, const std::string& typeName) {
    // The type name is checked before the object, so a misspelt type gives a permanent error even
    // while the reference is still empty.
    const TypeDescriptor& type = NamedType(typeName);
    if (c.node.kind != FieldNode::Kind::Object)
        throw PathError(c.where + " is not an object, so it has no /" + typeName, false);
    GameObject* object = c.node.object.get();
    if (!object)
        throw PathError(c.where + " is none (an empty reference), so it has no /" + typeName,
                        false);
    // With several matching components the first in the object's order is taken. A derived
    // component matches too, and c.type then keeps the type that was written for the next field
    // lookup.
    for (const auto& component : object->components()) {
        if (type.IsInstance(*component)) {
            c.node = FieldNode::OfObject(object, component.get());
            c.type = &type;
            return;
        }
    }
    throw PathError("'" + object->Path() + "' (" + c.where + ") has no " + typeName + " component",
                    false);
}

}  // namespace

// Splits the text from left to right without looking at the game. "A.b[2]/C" becomes type A and
// the steps Member b, Index 2, Component C.
ScriptPath ParsePath(const std::string& text) {
    ScriptPath path;
    path.text = text;
    size_t i = 0;
    if (text.empty()) Malformed(text, 0, "a path is empty");
    // ReadName would accept a leading digit, so a text such as "2Foo" is refused here.
    if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_')
        Malformed(text, 0, "a path starts with a component type name");
    path.type = ReadName(text, i, "a component type name");
    while (i < text.size()) {
        const char c = text[i];
        if (c == '.') {
            ++i;
            path.steps.push_back(
                {ScriptPath::Step::Kind::Member, ReadName(text, i, "a field name after '.'")});
        } else if (c == '/') {
            ++i;
            path.steps.push_back({ScriptPath::Step::Kind::Component,
                                  ReadName(text, i, "a component type name after '/'")});
        } else if (c == '[') {
            const size_t start = ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
            // Catches "[]", "[x]" and an unclosed "[3". The column is that of the bracket: in
            // "A.b[x]" `start` is 4, so 3 is passed and column 4 is shown.
            if (i == start || i >= text.size() || text[i] != ']')
                Malformed(text, start - 1, "expected [number]");
            ScriptPath::Step step{ScriptPath::Step::Kind::Index, {}};
            const auto [end, ec] =
                std::from_chars(text.data() + start, text.data() + i, step.index);
            // Only digits reach this point, so the one possible error is a number that does not
            // fit in size_t.
            if (ec != std::errc()) Malformed(text, start, "the index is too large");
            (void)end;
            ++i;
            path.steps.push_back(std::move(step));
        } else {
            Malformed(text, i,
                      std::string("unexpected '") + c + "' (expected .field, [i] or /Type)");
        }
    }
    return path;
}

// Returns the node the last step ends on. A path without steps gives the live instance itself.
FieldNode ResolvePath(Engine& engine, const ScriptPath& path) {
    const TypeDescriptor& type = NamedType(path.type);
    Cursor c;
    c.where = path.type;
    size_t first = 0;
    // A class-wide field needs no instance; everything else starts at the live one.
    const bool startsWithMember =
        !path.steps.empty() && path.steps[0].kind == ScriptPath::Step::Kind::Member;
    // Looked up before a live instance is searched for, because a static field can be read while
    // no object of the type exists.
    const FieldInfo* leading = startsWithMember ? type.FindField(path.steps[0].name) : nullptr;
    if (leading && leading->isStatic()) {
        c.node = leading->Get(nullptr);
        c.where += "." + path.steps[0].name;
        first = 1;
    } else {
        Component* instance = FindLiveInstance(engine, type);
        if (!instance) {
            // Without an instance, a name that is neither a field of the type nor one of the five
            // object properties can never resolve, so the error is permanent and `until` need not
            // wait. For a known name the instance may still appear, and the error below is
            // temporary.
            if (startsWithMember && !leading && path.steps[0].name != "active" &&
                path.steps[0].name != "activeSelf" && path.steps[0].name != "name" &&
                path.steps[0].name != "tag" && path.steps[0].name != "position")
                throw PathError(path.type + " has no field '" + path.steps[0].name + "'", true);
            throw PathError("there is no live " + path.type + " in the loaded scenes", false);
        }
        c.node = FieldNode::OfObject(&instance->gameObject(), instance);
        c.type = &type;
    }
    for (size_t i = first; i < path.steps.size(); ++i) {
        const ScriptPath::Step& step = path.steps[i];
        switch (step.kind) {
            case ScriptPath::Step::Kind::Member:
                StepMember(c, step.name);
                // Extended only after the step, so a failing step reports the path up to the point
                // it started from.
                c.where += "." + step.name;
                break;
            case ScriptPath::Step::Kind::Index:
                StepIndex(c, step.index);
                c.where += "[" + std::to_string(step.index) + "]";
                break;
            case ScriptPath::Step::Kind::Component:
                StepComponent(c, step.name);
                c.where += "/" + step.name;
                break;
        }
    }
    return c.node;
}

}  // namespace engine
