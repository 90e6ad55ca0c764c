/*
 * Turns a collider's shape settings and its object's scale into a Bullet collision shape with a
 * volume, and works out how much such a shape adds to a body's inertia. BuildShape makes boxes,
 * spheres and capsules itself and hands meshes to BuildMesh, which reports unusable data by
 * throwing DataError; Place catches that and marks the collider broken. The volumes later weight
 * the parts of a compound body in RebuildBody, which passes each part's share of the total to
 * ShapeInertia as its mass.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/graphics/mesh.h"
#include "platform/graphics/mesh_components.h"
#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

// Floor for box half extents and for radii, so a zero size or scale still gives a shape with some
// thickness.
constexpr float kMinExtent = 1e-4f;
// Bullet keeps a box's margin inside its faces; thin boxes need a thinner margin than the
// usual 4 cm or their corners round off.
constexpr float kBoxMargin = 0.04f;
// Hulls grow by their margin, so keep it small: a 4 cm margin lifts a car off its ramp.
constexpr float kHullMargin = 0.01f;

// A mesh named in the shape settings wins over the one on the object's MeshFilter.
std::string MeshName(const Collider& collider, const ShapeSpec& shapeData) {
    if (!shapeData.mesh.empty()) return shapeData.mesh;
    if (const auto* filter = collider.gameObject().GetComponent<MeshFilter>()) return filter->mesh;
    throw DataError("a MeshCollider without a mesh needs a MeshFilter on its object");
}

BuiltShape BuildMesh(const Collider& collider, const ShapeSpec& shapeData, const Vec3& scale,
                     bool hull) {
    const std::string name = MeshName(collider, shapeData);
    std::shared_ptr<const Mesh> mesh;
    try {
        mesh = MeshLibrary::Get(name, collider.engine());
    } catch (const DataError& e) {
        throw DataError("mesh '" + name + "': " + e.what());
    }
    if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3)
        throw DataError("mesh '" + name + "' has no triangles");
    // The loops below index the vertices unchecked, so a bad index has to be caught here.
    for (unsigned i : mesh->indices)
        if (i >= mesh->vertices.size())
            throw DataError("mesh '" + name + "' has a triangle index out of range");

    BuiltShape out;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Vec3& v : mesh->vertices) {
        const btVector3 p = ToBt(v * scale);
        lo.setMin(p);
        hi.setMax(p);
    }
    const btVector3 extent = hi - lo;
    // This is the volume of the scaled bounding box, not of the mesh itself. A flat mesh would
    // give zero, hence the floor.
    out.volume = std::max(double(extent.x()) * extent.y() * extent.z(), 1e-9);
    if (hull) {
        auto shape = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update, which is then done once after the last
        // point.
        for (const Vec3& v : mesh->vertices) shape->addPoint(ToBt(v * scale), false);
        shape->recalcLocalAabb();
        shape->setMargin(kHullMargin);
        out.shape = std::move(shape);
    } else {
        auto triangles = std::make_unique<btTriangleMesh>();
        // Leftover indices that do not fill a triangle are dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
            triangles->addTriangle(ToBt(mesh->vertices[mesh->indices[i]] * scale),
                                   ToBt(mesh->vertices[mesh->indices[i + 1]] * scale),
                                   ToBt(mesh->vertices[mesh->indices[i + 2]] * scale));
        // The shape keeps plain pointers to the triangles and the edge map, so both are handed out
        // with it and must outlive it.
        auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        // Without edge information a box sliding over the seam between two triangles of one
        // flat face gets kicked as if it had hit a step.
        out.edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), out.edges.get());
        out.shape = std::move(shape);
        out.triangles = std::move(triangles);
    }
    return out;
}

}  // namespace

BuiltShape BuildShape(const Collider& collider, const ShapeSpec& shapeData, const Vec3& scaleIn,
                      bool hull) {
    const Vec3 scale = glm::abs(scaleIn);
    const auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(scale.x) || !finite(scale.y) || !finite(scale.z))
        throw DataError("the object's scale is not a finite number");
    BuiltShape out;
    constexpr double pi = std::numbers::pi;
    switch (shapeData.kind) {
        case ShapeSpec::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(shapeData.size) * scale * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            const float smallest = std::min({half.x, half.y, half.z});
            // A box 0.02 thick has a smallest half extent of 0.01 and gets a margin of 0.005; a
            // unit cube keeps the full 0.04.
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            out.volume = 8.0 * half.x * half.y * half.z;
            out.shape = std::move(box);
            break;
        }
        case ShapeSpec::Kind::Sphere: {
            // A sphere cannot stretch, so the largest axis scale applies: radius 0.5 at scale (1,
            // 2, 1) becomes 1.
            const float r = std::max(
                std::abs(shapeData.radius) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
            out.shape = std::make_unique<btSphereShape>(r);
            out.volume = 4.0 / 3.0 * pi * r * r * r;
            break;
        }
        case ShapeSpec::Kind::Capsule: {
            const int axis = std::clamp(shapeData.direction, 0, 2);
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(std::abs(shapeData.radius) * across, kMinExtent);
            const float length = std::abs(shapeData.height) * scale[axis];
            // Bullet's capsule height leaves out the round caps: height 2 with radius 0.5 leaves a
            // cylinder of 1. A height below the diameter ends up as a sphere.
            const float cylinder = std::max(length - 2.0f * r, 0.0f);
            if (axis == 0)
                out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            out.volume = pi * r * r * cylinder + 4.0 / 3.0 * pi * r * r * r;
            break;
        }
        case ShapeSpec::Kind::Mesh:
            // Meshes take the signed scale, since a negative one mirrors their vertices; the other
            // kinds are symmetric and need only its size.
            return BuildMesh(collider, shapeData, scaleIn, hull);
    }
    return out;
}

btMatrix3x3 ShapeInertia(const btCollisionShape& shape, const btTransform& frame, btScalar mass) {
    btVector3 principal(0, 0, 0);
    // Bullet gives no inertia for concave shapes, so for them only the offset term below counts.
    if (!shape.isConcave()) shape.calculateLocalInertia(mass, principal);
    const btMatrix3x3& r = frame.getBasis();
    btMatrix3x3 tensor = r.scaled(principal) * r.transpose();
    const btVector3& d = frame.getOrigin();
    const btScalar dd = d.length2();
    // Parallel axis theorem: mass 0.5 at offset (0, 2, 0) adds 2 about x and z and nothing about
    // y.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tensor[i][j] += mass * ((i == j ? dd : 0) - d[i] * d[j]);
    return tensor;
}

}  // namespace engine
