#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// Which mesh an object shows (see MeshLibrary for the names).
class MeshFilter : public Component {
  public:
    std::string mesh = "cube";
};

// How an object is drawn: a flat colour, or a texture under assets/ tinted by the colour.
class MeshRenderer : public Component {
  public:
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    std::string texture;
    // Laid on the faces that look up (a road's surface, a ramp's slope, the ground) along the
    // piece's own x and z instead of once on every face; the other faces take the texture's
    // mean colour, so a lane mark never runs down a road's side.
    bool textureOnTop = false;
    // With textureOnTop: metres of the piece per repeat along its x and z; 0 stretches the
    // texture once across the piece on that axis (a road's lane marks span its width).
    Vec2 textureTiling{0.0f, 0.0f};
    bool castShadows = true;
};

// The point of view the renderer draws the scene from; the first enabled one is used.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 2000.0f;
    glm::vec4 backgroundColor{0.45f, 0.65f, 0.9f, 1.0f};
};

// The sun: one directional light along the object's forward direction.
class Light : public Component {
  public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    float ambient = 0.35f;
};

}  // namespace engine
