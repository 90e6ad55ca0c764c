/*
 * Registers the mesh, camera and light components, tying a string name to each listed member. The
 * strings are independent of the C++ names: renaming a member leaves data that uses the string
 * alone, while changing a string does not. Values start from the initialisers in the class
 * definitions.
 */
#include "platform/graphics/mesh_components.h"

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(MeshFilter,
                              [](TypeInfo<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh); });
STUNTDRIVE_REGISTER_COMPONENT(MeshRenderer, [](TypeInfo<MeshRenderer>& t) {
    t.Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("textureOnTop", &MeshRenderer::textureOnTop)
        .Field("textureTiling", &MeshRenderer::textureTiling)
        .Field("castShadows", &MeshRenderer::castShadows);
});
STUNTDRIVE_REGISTER_COMPONENT(Camera, [](TypeInfo<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("backgroundColor", &Camera::backgroundColor);
});
STUNTDRIVE_REGISTER_COMPONENT(Light, [](TypeInfo<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambient", &Light::ambient);
});

}  // namespace engine
