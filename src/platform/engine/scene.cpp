/*
 * Owns a scene's objects in one flat list, while the hierarchy lives in their transforms. Release
 * and Adopt pass ownership between scenes, which GameObject::OnParentChanged uses when an object
 * is hung under another scene's object.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Children before parents is not needed: transforms only hold raw links, and the whole
    // scene goes at once. Handles are cut first so no destructor follows a dead link.
    for (auto& o : objects_) o->ReleaseHandles();
    objects_.clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    // Parented only once the list owns it, because OnParentChanged moves objects between scenes
    // through Release, which finds only listed ones.
    if (parent) {
        object.transform().SetParent(parent, false);
    }
    return object;
}

void Scene::SetSkybox(std::string material) {
    if (material == skybox_) return;
    skybox_ = std::move(material);
    if (engine_.trace().active()) engine_.trace().Emit("sky", {{"material", skybox_}});
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->transform().parent() || o->name() != head) continue;
        if (slash == std::string_view::npos) return o.get();
        // For "Canvas/PausePanel" the root must be named "Canvas" and its transform looks up
        // "PausePanel". If that fails the loop goes on, as another root may share the name.
        if (Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// Returns null when this scene does not own the object. Children stay in the list, so the caller
// must release each one itself.
std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [&](const auto& o) { return o.get() == &object; });
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    return owned;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    // Repoints the object and all its descendants to this scene, but takes ownership of this one
    // object only.
    object->MoveToScene(*this);
    objects_.push_back(std::move(object));
}

}  // namespace engine
