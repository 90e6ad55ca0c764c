#pragma once

#include <string>
#include <vector>

#include "platform/assets/prefab_data.h"
#include "platform/engine/game_object.h"

namespace engine {

class Scene;

// Creates the objects of a parsed prefab or scene on the main thread: objects first, then the
// field values (so references can point anywhere in the file), then Awake/OnEnable in order.
// A field value that does not fit is reported and skipped; the rest of the file still loads.
class PrefabBuilder {
  public:
    struct Result {
        std::vector<GameObject*> roots;
        std::vector<std::string> errors;  // "file: object 'path': field 'x': message"
    };

    static Result Build(const PrefabData& data, Scene& scene);
};

}  // namespace engine
