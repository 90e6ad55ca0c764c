#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_rect.h"

namespace engine {

// Readable rectangles in failure messages.
inline void PrintTo(const UiRect& r, std::ostream* out) {
    *out << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
}

}  // namespace engine

namespace engine::ui_test {

// Resolves {"ref": path} and {"scene": path} to objects of one scene, as a loader would.
class SceneResolver : public ReferenceResolver {
  public:
    explicit SceneResolver(Scene& scene) : scene_(scene) {}
    GameObject* ResolveObject(const nlohmann::json& reference) override {
        if (reference.is_null()) return nullptr;
        for (const char* key : {"ref", "scene"}) {
            if (!reference.is_object() || !reference.contains(key)) continue;
            const std::string path = reference[key].get<std::string>();
            if (GameObject* object = scene_.Find(path)) return object;
            throw DataError("no object '" + path + "'");
        }
        throw DataError("expected a reference");
    }

  private:
    Scene& scene_;
};

// A fresh engine with an empty scene, the way every UI test starts.
class UiTest : public ::testing::Test {
  protected:
    Engine engine{Engine::Options{}};
    Scene& scene = engine.CreateEmptyScene("t");
    SceneResolver resolver{scene};

    // Sets a registered field the way a data file does; DataError comes through.
    void SetField(Component& component, const std::string& type, const std::string& field,
                  const nlohmann::json& value) {
        const TypeDescriptor* d = TypeRegistry::Global().Find(type);
        ASSERT_NE(d, nullptr) << type;
        const FieldInfo* f = d->FindField(field);
        ASSERT_NE(f, nullptr) << type << "." << field;
        f->Set(&component, value, resolver);
    }
    nlohmann::json GetField(const Component& component, const std::string& type,
                            const std::string& field) {
        const TypeDescriptor* d = TypeRegistry::Global().Find(type);
        const FieldInfo* f = d ? d->FindField(field) : nullptr;
        if (!f) {
            ADD_FAILURE() << "no field " << type << "." << field;
            return nullptr;
        }
        return f->Get(&component).value;
    }

    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const LogLine& line : engine.log().Lines())
            if (line.level == LogLevel::Error) out.push_back(line.text);
        return out;
    }
};

}  // namespace engine::ui_test
