#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

class Engine;

// One loaded scene: it owns its objects. Objects are destroyed at the end of the frame.
class Scene {
  public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return engine_; }

    // A new active object at the top level, or under `parent` (keeping local values zero).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);

    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t objectCount() const { return objects_.size(); }

    // A path from the top level, "Canvas/PausePanel"; inactive objects are found too.
    GameObject* Find(std::string_view path) const;

    // The sky the renderer draws behind everything: a sky material under assets/.
    const std::string& skybox() const { return skybox_; }
    void SetSkybox(std::string material);

    template <class T>
    T* FindComponent() const {
        for (const auto& o : objects_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

  private:
    friend class Engine;
    friend class SceneLoader;  // moves objects that survive loads
    friend class GameObject;
    std::unique_ptr<GameObject> Release(GameObject& object);
    void Adopt(std::unique_ptr<GameObject> object);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::string skybox_;
};

}  // namespace engine
