/*
 * Reads vectors and colours from JSON, written either as a list or as an object with named
 * members, into the consecutive floats of the target.
 */
#include "platform/assets/registry.h"

namespace engine {

namespace {
float Number(const nlohmann::json& v) {
    if (!v.is_number()) detail::Expected("a number", v);
    return v.get<float>();
}

// The list form must hold exactly N numbers. The object form may leave members out, and those keep
// what `out` held: {"y": 2} read over (1, 5, 3) gives (1, 2, 3).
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
    // Three numbers make an opaque colour: [1, 0, 0] gives (1, 0, 0, 1). This case comes first
    // because ReadVector<4> refuses a list of three.
    if (v.is_array() && v.size() == 3) {
        for (int i = 0; i < 3; ++i) (&out.x)[i] = Number(v[static_cast<size_t>(i)]);
        out.w = 1.0f;
        return;
    }
    ReadVector<4>(v, &out.x, keys, "[r, g, b, a]");
}

}  // namespace engine
