/*
 * Reads scene and prefab JSON into PrefabData trees that are complete before any object exists.
 * Parse does the file work (cache, depth and cycle checks, reading) and hands the JSON to
 * Expansion, whose ReadObject walks the tree and comes back into Parse through Nested for each
 * prefab it meets. The path stack and the number of levels above travel along this recursion,
 * which is how cycles and excessive depth are caught across files. Failures are thrown as
 * DataError, and each outer file puts its own place in front of the message. Finished prefabs stay
 * in a cache guarded by mutex_, while scenes are parsed anew each time.
 */
#include "platform/assets/prefab_parser.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/assets/registry.h"
#include "platform/reflection/json_number.h"
#include "platform/reflection/json_text.h"

namespace engine {

namespace {

std::string Where(const std::string& file, const std::string& objectPath) {
    return file + ": object '" + objectPath + "'";
}

[[noreturn]] void Fail(const std::string& file, const std::string& objectPath,
                       const std::string& message) {
    throw DataError(Where(file, objectPath) + ": " + message);
}

Vec3 ReadVec3(const nlohmann::json& v, const std::string& file, const std::string& objectPath,
              const char* key) {
    if (!v.is_array() || v.size() != 3 ||
        !std::all_of(v.begin(), v.end(), [](auto& n) { return JsonReal<float>(n).has_value(); }))
        Fail(file, objectPath,
             std::string("field '") + key + "': expected [x, y, z] of " + RealRangeText<float>());
    // The test above has already found a value in each of the three optionals, so none is empty
    // here.
    return {*JsonReal<float>(v[0]), *JsonReal<float>(v[1]), *JsonReal<float>(v[2])};
}

// Writes only the keys that are present. One function can therefore fill a new object and change a
// nested prefab's copy: a missing key keeps the default or the prefab's value.
void ReadCommon(const nlohmann::json& j, ObjectData& o, const std::string& file,
                const std::string& objectPath) {
    if (auto it = j.find("name"); it != j.end()) {
        // FindByPath splits paths at '/', so an object with a slash in its name could not be
        // reached by an override.
        if (!it->is_string() || it->get<std::string>().empty() ||
            it->get<std::string>().find('/') != std::string::npos)
            Fail(file, objectPath, "field 'name': expected a name without '/'");
        o.name = it->get<std::string>();
    }
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string()) Fail(file, objectPath, "field 'tag': expected a string");
        o.tag = it->get<std::string>();
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) Fail(file, objectPath, "field 'active': expected true or false");
        o.active = it->get<bool>();
    }
    if (auto it = j.find("position"); it != j.end())
        o.position = ReadVec3(*it, file, objectPath, "position");
    if (auto it = j.find("rotation"); it != j.end())
        o.rotation = ReadVec3(*it, file, objectPath, "rotation");
    if (auto it = j.find("scale"); it != j.end())
        o.scale = ReadVec3(*it, file, objectPath, "scale");
}

// Serves both a fresh component, whose field list is empty, and an override, which replaces a
// field already listed or adds one the prefab left out.
void ReadFields(const nlohmann::json& j, ComponentData& c, int scope, const std::string& file,
                const std::string& objectPath) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        // "type" and "enabled" are handled here and not looked up, so a component field registered
        // under either name cannot be set from a file.
        if (it.key() == "type") continue;
        if (it.key() == "enabled") {
            if (!it->is_boolean())
                Fail(file, objectPath,
                     "field 'enabled' of " + c.typeName + ": expected true or false");
            c.enabled = it->get<bool>();
            continue;
        }
        // Only the name is checked at this point; whether the value fits is found out later, when
        // PrefabBuilder applies it.
        if (!c.type->FindField(it.key()))
            Fail(file, objectPath,
                 "field '" + it.key() + "': " + c.typeName + " has no field of that name");
        auto existing = std::find_if(c.fields.begin(), c.fields.end(),
                                     [&](const FieldData& f) { return f.name == it.key(); });
        if (existing != c.fields.end()) {
            existing->value = it.value();
            // The scope has to move with the value: with the old one, a reference written in the
            // outer file would be resolved inside the nested prefab.
            existing->scope = scope;
        } else {
            c.fields.push_back({it.key(), it.value(), scope});
        }
    }
}

ComponentData ReadComponent(const nlohmann::json& j, int scope, const std::string& file,
                            const std::string& objectPath) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        Fail(file, objectPath, "field 'components': each component needs a \"type\"");
    ComponentData c;
    c.typeName = j["type"].get<std::string>();
    c.type = TypeRegistry::Global().Find(c.typeName);
    // Both checks come before ReadFields, which looks up field names through c.type.
    if (!c.type)
        Fail(file, objectPath, "field 'components': unknown component type '" + c.typeName + "'");
    if (!c.type->creatable())
        Fail(file, objectPath, "field 'components': type '" + c.typeName + "' cannot be created");
    ReadFields(j, c, scope, file, objectPath);
    return c;
}

// A nested prefab numbers its scopes from 0. Once its list is appended to the outer file's, each
// index in the copied tree must move by the outer list's former size: with three scopes already
// there, 0 and 1 become 3 and 4.
void ShiftScopes(ObjectData& o, int offset) {
    for (int& s : o.scopeRoots) s += offset;
    for (auto& c : o.components)
        for (auto& f : c.fields) f.scope += offset;
    for (auto& child : o.children) ShiftScopes(child, offset);
}

size_t CountObjects(const ObjectData& o) {
    size_t n = 1;
    for (const auto& child : o.children) n += CountObjects(child);
    return n;
}

// `levels` counts the steps down from `root`.
ObjectData* FindByPath(ObjectData& root, const std::string& path, int& levels) {
    ObjectData* current = &root;
    levels = 0;
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        // Empty parts are skipped, so an empty path gives the root itself with levels 0, and
        // "Body/Wheel" gives levels 2. Among siblings of the same name the first one is taken.
        if (name.empty()) continue;
        auto it = std::find_if(current->children.begin(), current->children.end(),
                               [&](const ObjectData& c) { return c.name == name; });
        if (it == current->children.end()) return nullptr;
        current = &*it;
        ++levels;
    }
    return current;
}

// The order matters: ApplyOverrides accepts the first six entries by position, so a key inserted
// among them changes what an override may contain.
const std::vector<std::string> kObjectKeys{"name",     "tag",      "active",     "position",
                                           "rotation", "scale",    "components", "children",
                                           "prefab",   "overrides"};

}  // namespace

// Judges the text alone and does not touch the file system. A part that starts with a dot is
// refused, which covers ".." as well as hidden names: "../x.json" fails, "prefabs/a.b.json"
// passes.
bool IsSafeAssetPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part.front() == '.') return false;
        // As unsigned char, the bytes of UTF-8 names are 0x80 or more and pass; as a signed char
        // they would be negative and count as control characters.
        for (unsigned char ch : part)
            if (ch < 0x20 || ch == 0x7f) return false;
    }
    // getline yields no empty part after a closing slash, so "prefabs/" gets through the loop and
    // is caught here.
    return path.back() != '/';
}

std::string FileAssetSource::ReadText(const std::string& path) {
    // Parse makes the same check, but ReadBuildScenes reads its file without going through Parse.
    if (!IsSafeAssetPath(path)) throw std::runtime_error("not a path inside the assets folder");
    std::ifstream in(root_ + "/" + path, std::ios::binary);
    if (!in) throw std::runtime_error("file not found or unreadable");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Levels count objects from the top of the tree being built: a scene's or the outermost
// prefab's top objects are level 1, and a nested prefab's root takes the level of the object
// that names it.
struct PrefabParser::Expansion {
    // These refer to the Parse call that made the expansion. The stack is shared by all nested
    // Parse calls of one request, while each file has its own deepest.
    PrefabParser& parser;
    PrefabData& data;
    std::vector<std::string>& stack;
    int deepest = 0;  // the deepest level this file's objects reach, nested prefabs included

    ObjectData ReadObject(const nlohmann::json& j, int scope, const std::string& parentPath,
                          int level) {
        // A copy: expanding a nested prefab grows the scope list under us.
        const std::string file = data.scopes[static_cast<size_t>(scope)].file;
        // The question mark holds the place until a name is known, so an error about an unnamed
        // object still shows its parent.
        std::string objectPath = parentPath.empty() ? "?" : parentPath + "/?";
        if (!j.is_object()) Fail(file, objectPath, "expected an object");
        if (auto n = j.find("name"); n != j.end() && n->is_string())
            objectPath = parentPath.empty() ? n->get<std::string>()
                                            : parentPath + "/" + n->get<std::string>();
        // Tested before the children are read, so it also bounds this function's own recursion.
        if (level > kMaxObjectLevels)
            Fail(file, objectPath,
                 "objects nest deeper than " + std::to_string(kMaxObjectLevels) + " levels");
        deepest = std::max(deepest, level);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
                Fail(file, objectPath, "unknown key '" + it.key() + "'");

        ObjectData o;
        // The order below decides the result. The prefab's copy is the base, this object's common
        // keys write over it, and overrides then see only what the prefab brought, because this
        // object's own components and children are appended after them.
        if (auto p = j.find("prefab"); p != j.end()) {
            if (!p->is_string()) Fail(file, objectPath, "field 'prefab': expected an asset path");
            o = Nested(p->get<std::string>(), file, objectPath, level);
        } else if (!j.contains("name")) {
            Fail(file, objectPath, "an object needs a \"name\"");
        }
        // For a nested prefab this marks the root as written by the outer file; the objects below
        // it keep their own source.
        o.source = file;
        ReadCommon(j, o, file, objectPath);
        if (auto ov = j.find("overrides"); ov != j.end()) {
            if (!j.contains("prefab")) Fail(file, objectPath, "'overrides' needs a 'prefab'");
            ApplyOverrides(o, *ov, scope, file, objectPath, level);
        }
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array()) Fail(file, objectPath, "field 'components': expected a list");
            for (const auto& c : *cs)
                o.components.push_back(ReadComponent(c, scope, file, objectPath));
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) Fail(file, objectPath, "field 'children': expected a list");
            for (const auto& c : *ch)
                o.children.push_back(ReadObject(c, scope, objectPath, level + 1));
        }
        return o;
    }

    ObjectData Nested(const std::string& path, const std::string& file,
                      const std::string& objectPath, int level) {
        std::shared_ptr<const PrefabData> nested;
        try {
            // The prefab's root takes the place of the object naming it, so one level less lies
            // above it. For an object at level 3, levelsAbove is 2 and the root is again at level
            // 3.
            nested = parser.Parse(path, false, stack, level - 1);
        } catch (const DataError& e) {
            Fail(file, objectPath, std::string("in prefab ") + e.what());
        }
        // The nested file was measured by its own expansion or came from the cache, so its depth
        // is added from levels: at level 3 with two levels inside, the deepest is 2 + 2 = 4.
        deepest = std::max(deepest, level - 1 + nested->levels);
        // The parsed prefab is shared through the cache and const; shifting scopes and applying
        // overrides must work on a copy.
        ObjectData copy = nested->roots.front();
        // Taken before the insert, as it is the index at which the nested scope 0 will land.
        const int offset = static_cast<int>(data.scopes.size());
        data.scopes.insert(data.scopes.end(), nested->scopes.begin(), nested->scopes.end());
        ShiftScopes(copy, offset);
        return copy;
    }

    void ApplyOverrides(ObjectData& root, const nlohmann::json& overrides, int scope,
                        const std::string& file, const std::string& objectPath, int rootLevel) {
        if (!overrides.is_object()) Fail(file, objectPath, "field 'overrides': expected an object");
        // Overrides change the same tree one after another, so a path must match the names as
        // earlier overrides left them.
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            const std::string where = objectPath + " (override '" + it.key() + "')";
            int below = 0;
            ObjectData* target = FindByPath(root, it.key(), below);
            if (!target) Fail(file, where, "no object of that path in the prefab");
            const nlohmann::json& change = it.value();
            if (!change.is_object()) Fail(file, where, "expected an object");
            // Leaves out "prefab" and "overrides": an override can change an object or add to it,
            // but cannot turn it into another prefab.
            for (auto k = change.begin(); k != change.end(); ++k)
                if (k.key() != "components" && k.key() != "children" &&
                    std::find(kObjectKeys.begin(), kObjectKeys.begin() + 6, k.key()) ==
                        kObjectKeys.begin() + 6)
                    Fail(file, where, "unknown key '" + k.key() + "'");
            ReadCommon(change, *target, file, where);
            if (auto cs = change.find("components"); cs != change.end()) {
                if (!cs->is_object())
                    Fail(file, where, "field 'components': expected {\"Type\": {fields}}");
                for (auto c = cs->begin(); c != cs->end(); ++c) {
                    // Matched by type name, so of two components of the same type the first takes
                    // the change.
                    auto comp =
                        std::find_if(target->components.begin(), target->components.end(),
                                     [&](const ComponentData& d) { return d.typeName == c.key(); });
                    if (comp == target->components.end())
                        Fail(file, where, "no component '" + c.key() + "' to override");
                    if (!c.value().is_object())
                        Fail(file, where, "component '" + c.key() + "': expected an object");
                    ReadFields(c.value(), *comp, scope, file, where);
                }
            }
            if (auto ch = change.find("children"); ch != change.end()) {
                if (!ch->is_array()) Fail(file, where, "field 'children': expected a list");
                // The target sits at rootLevel + below, and an added child one deeper: root at
                // level 2 and path "Body/Arm" put it at 2 + 2 + 1 = 5. It is read in the outer
                // file's scope.
                for (const auto& c : *ch)
                    target->children.push_back(ReadObject(c, scope, where, rootLevel + below + 1));
            }
        }
    }
};

std::shared_ptr<const PrefabData> PrefabParser::ParsePrefab(const std::string& path) {
    std::vector<std::string> stack;
    return Parse(path, false, stack, 0);
}

std::shared_ptr<const PrefabData> PrefabParser::ParseScene(const std::string& path) {
    std::vector<std::string> stack;
    return Parse(path, true, stack, 0);
}

std::shared_ptr<const PrefabData> PrefabParser::Parse(const std::string& path, bool scene,
                                                      std::vector<std::string>& stack,
                                                      int levelsAbove) {
    const auto tooDeep = [&] {
        return DataError(path + ": placed here, its objects nest deeper than " +
                         std::to_string(kMaxObjectLevels) + " levels");
    };
    if (!scene) {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(path); it != cache_.end()) {
            // A cached prefab passed the depth limit where it was first used, but this place may
            // lie deeper, so the sum is tested again.
            if (levelsAbove + it->second->levels > kMaxObjectLevels) throw tooDeep();
            return it->second;
        }
    }
    // Each nested prefab adds a level, so this also bounds how deep files nest one another.
    if (levelsAbove >= kMaxObjectLevels) throw tooDeep();
    // The stack holds the files being expanded right now, not all files seen, so using one prefab
    // twice side by side is fine. A file on the stack is not in the cache yet, so the cache lookup
    // cannot hide a cycle.
    if (std::find(stack.begin(), stack.end(), path) != stack.end())
        throw DataError(path + ": the prefab contains itself");
    if (!IsSafeAssetPath(path)) throw DataError(path + ": not a path inside the assets folder");

    std::string text;
    try {
        text = source_.ReadText(path);
    } catch (const std::exception& e) {
        throw DataError(path + ": cannot be read: " + e.what());
    }
    nlohmann::json j;
    try {
        j = ParseJsonText(text);
    } catch (const DataError& e) {
        throw DataError(path + ": " + e.what());
    } catch (const std::exception& e) {
        throw DataError(path + ": not valid JSON: " + e.what());
    }

    auto data = std::make_shared<PrefabData>();
    data->file = path;
    data->scopes.push_back({path, scene});
    // An exception skips the matching pop_back, but it also ends the whole request, and the stack
    // goes with it.
    stack.push_back(path);
    Expansion expansion{*this, *data, stack};
    const int top = levelsAbove + 1;
    if (scene) {
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            throw DataError(path + ": a scene needs an \"objects\" list");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects" && it.key() != "skybox")
                throw DataError(path + ": unknown scene key '" + it.key() + "'");
        if (auto sky = j.find("skybox"); sky != j.end()) {
            if (!sky->is_string()) throw DataError(path + ": 'skybox' must name a sky material");
            data->skybox = sky->get<std::string>();
        }
        for (const auto& o : j["objects"])
            data->roots.push_back(expansion.ReadObject(o, 0, "", top));
    } else {
        // A prefab file may wrap its object in "root" or be that object itself.
        const nlohmann::json& root = j.is_object() && j.contains("root") ? j["root"] : j;
        data->roots.push_back(expansion.ReadObject(root, 0, "", top));
        // If the root itself names a prefab, the list already holds that prefab's shifted scope,
        // so one object can be the root of several: {1, 0} for one prefab directly wrapping
        // another.
        data->roots.front().scopeRoots.push_back(0);
    }
    stack.pop_back();
    // Stored relative to this file so that the cached value holds at any depth: deepest 4 with two
    // levels above gives 2.
    data->levels = std::max(0, expansion.deepest - levelsAbove);
    for (const auto& r : data->roots) data->objectCount += CountObjects(r);

    if (!scene) {
        std::lock_guard lock(mutex_);
        // Parsing ran without the lock, which nested Parse calls take for themselves. If another
        // thread stored the same path meanwhile, emplace keeps that entry and this call returns
        // its own result.
        cache_.emplace(path, data);
    }
    return data;
}

}  // namespace engine
