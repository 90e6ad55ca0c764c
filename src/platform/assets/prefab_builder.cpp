/*
 * Turns parsed prefab data into live objects in three passes. Create walks the tree, parents
 * before children, making objects and components that are not yet awake and noting which object is
 * the root of which reference scope. Build then sets the fields through a Resolver, which turns
 * paths into objects, and wakes the components last. The order matters: a field may name an object
 * that comes later in the file, and Awake has to find the fields already set.
 */
#include "platform/assets/prefab_builder.h"

#include "platform/assets/registry.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace engine {

namespace {

// A component whose fields still have to be set. `data` points into the PrefabData given to Build,
// so it must not outlive that call.
struct PendingComponent {
    Component* component;
    const ComponentData* data;
    GameObject* object;
};

class Resolver final : public ReferenceResolver {
  public:
    Resolver(Scene& scene, const std::vector<GameObject*>& scopeRoots,
             const std::vector<ScopeData>& scopes)
        : scene_(scene), scopeRoots_(scopeRoots), scopes_(scopes) {}

    void SetScope(int scope) { scope_ = scope; }

    GameObject* ResolveObject(const nlohmann::json& ref) override {
        if (ref.is_null()) return nullptr;
        // With exactly one key allowed, begin() is the value of "ref" or "scene", whichever is
        // there.
        if (!ref.is_object() || ref.size() != 1 ||
            !(ref.contains("ref") || ref.contains("scene")) || !ref.begin()->is_string())
            throw DataError("expected null, {\"ref\": \"path\"} or {\"scene\": \"path\"}");
        const std::string path = ref.begin()->get<std::string>();
        GameObject* found = nullptr;
        if (ref.contains("scene")) {
            for (Scene* s : scene_.engine().loadedScenes())
                if ((found = s->Find(path))) break;
            if (!found) throw DataError("no object '" + path + "' in the running scene");
            return found;
        }
        // A "ref" path starts at the root object of the prefab that wrote it, or at the top level
        // for a scene, so the same path can mean different objects in different scopes.
        const ScopeData& scope = scopes_[static_cast<size_t>(scope_)];
        if (scope.sceneTopLevel) {
            found = scene_.Find(path);
        } else if (GameObject* root = scopeRoots_[static_cast<size_t>(scope_)]) {
            if (path.empty() || path == ".") return root;
            if (Transform* t = root->transform().Find(path)) found = &t->gameObject();
        }
        if (!found) throw DataError("no object '" + path + "' in " + scope.file);
        return found;
    }

  private:
    Scene& scene_;
    const std::vector<GameObject*>& scopeRoots_;
    const std::vector<ScopeData>& scopes_;
    int scope_ = 0;
};

GameObject& Create(const ObjectData& data, Scene& scene, Transform* parent,
                   std::vector<GameObject*>& scopeRoots, std::vector<PendingComponent>& pending,
                   std::vector<GameObject*>& created) {
    GameObject& object = scene.CreateObject(data.name, parent);
    object.SetActiveSelfUnawakened(data.active);
    object.SetTag(data.tag);
    object.transform().SetLocalPosition(data.position);
    object.transform().SetLocalEulerAngles(data.rotation);
    object.transform().SetLocalScale(data.scale);
    // One object can be the root of several scopes: when a prefab's root is itself a nested
    // prefab, the list is {1, 0}.
    for (int scope : data.scopeRoots) scopeRoots[static_cast<size_t>(scope)] = &object;
    created.push_back(&object);
    for (const ComponentData& c : data.components) {
        Component& component = object.AttachUnawakened(c.type->Create());
        component.SetEnabled(c.enabled);
        pending.push_back({&component, &c, &object});
    }
    for (const ObjectData& child : data.children)
        Create(child, scene, &object.transform(), scopeRoots, pending, created);
    return object;
}

}  // namespace

PrefabBuilder::Result PrefabBuilder::Build(const PrefabData& data, Scene& scene) {
    Result result;
    // Indexed by scope number. A scene's own scope keeps its null, as its paths do not start at
    // one root.
    std::vector<GameObject*> scopeRoots(data.scopes.size(), nullptr);
    std::vector<PendingComponent> pending;
    std::vector<GameObject*> created;
    created.reserve(data.objectCount);
    for (const ObjectData& root : data.roots)
        result.roots.push_back(&Create(root, scene, nullptr, scopeRoots, pending, created));

    Resolver resolver(scene, scopeRoots, data.scopes);
    for (const PendingComponent& p : pending) {
        for (const FieldData& f : p.data->fields) {
            const FieldInfo* field = p.data->type->FindField(f.name);
            try {
                // The scope is set for each field, because an override from the outer file can sit
                // beside fields written in the nested prefab.
                resolver.SetScope(f.scope);
                field->Set(p.component, f.value, resolver);
            } catch (const std::exception& e) {
                result.errors.push_back(data.scopes[static_cast<size_t>(f.scope)].file +
                                        ": object '" + p.object->Path() + "': field '" +
                                        p.data->typeName + "." + f.name + "': " + e.what());
            }
        }
    }
    // Awake in creation order; objects inactive in the hierarchy wake when first activated.
    for (GameObject* object : created) object->AwakeComponents();
    return result;
}

}  // namespace engine
