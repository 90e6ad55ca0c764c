#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ref.h"

namespace engine {

class Component;
class GameObject;

// A field's value as the scenario runner and the trace see it: a plain value, a reference to an
// object (possibly a component on it), or a list of either. A record (a plain struct field) is
// a list whose items have names, reached as `.name`.
struct FieldNode {
    enum class Kind { Value, Object, List };

    Kind kind = Kind::Value;
    nlohmann::json value;      // Value: number, bool, string, or [x, y, z]
    Ref<GameObject> object;    // Object: the object (empty for an empty reference)
    Ref<Component> component;  // Object: the component the field holds, if it holds one
    std::vector<FieldNode> items;
    std::vector<std::string> memberNames;  // a record: the name of each item

    static FieldNode Of(nlohmann::json v) {
        FieldNode n;
        n.value = std::move(v);
        return n;
    }
    // Handles rather than pointers, so that this header needs neither type complete.
    static FieldNode OfObject(Ref<GameObject> o, Ref<Component> c = {}) {
        FieldNode n;
        n.kind = Kind::Object;
        n.object = std::move(o);
        n.component = std::move(c);
        return n;
    }
    static FieldNode OfList(std::vector<FieldNode> items) {
        FieldNode n;
        n.kind = Kind::List;
        n.items = std::move(items);
        return n;
    }
    static FieldNode OfRecord(std::vector<std::pair<std::string, FieldNode>> members) {
        FieldNode n;
        n.kind = Kind::List;
        for (auto& [name, item] : members) {
            n.memberNames.push_back(name);
            n.items.push_back(std::move(item));
        }
        return n;
    }
    // The named item of a record, or null.
    const FieldNode* Member(const std::string& name) const {
        for (size_t i = 0; i < memberNames.size() && i < items.size(); ++i)
            if (memberNames[i] == name) return &items[i];
        return nullptr;
    }
};

}  // namespace engine
