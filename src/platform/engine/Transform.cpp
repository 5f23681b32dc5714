/*
 * Computes world-space values on demand from the local pose by walking up the parents, with no
 * cached result to invalidate. The hierarchy itself is kept by SceneObject, and the parent and
 * child methods here only translate between objects and their transforms.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

namespace Platform::Runtime {

Transform* Transform::Parent() const {
    auto parent = Object().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent) {
    Object().SetParent(parent ? &parent->Object() : nullptr);
}

std::size_t Transform::ChildCount() const {
    return Object().ChildCount();
}

Transform& Transform::GetChild(std::size_t index) const {
    return Object().ChildAt(index).GetTransform();
}

// Ancestors multiply from the left, giving root * ... * parent * local. Scale plays no part.
Quaternion Transform::Rotation() const {
    Quaternion r = localRotation;
    for (const Transform* p = Parent(); p; p = p->Parent()) {
        r = p->localRotation * r;
    }
    return r;
}

// Scales, rotates, then translates, and repeats this in each ancestor. With scale 2 on every axis,
// no rotation and position (0, 1, 0), the point (1, 0, 0) becomes (2, 1, 0) in the parent's space.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localRotation * Vector3::Scale(local, localScale) + localPosition;
    if (const Transform* parent = Parent()) {
        return parent->TransformPoint(p);
    }
    return p;
}

Vector3 Transform::Position() const {
    // localPosition is already in the parent's space, so this object's own rotation and scale are
    // left out.
    if (const Transform* parent = Parent()) {
        return parent->TransformPoint(localPosition);
    }
    return localPosition;
}

void Transform::CopyPoseTo(Transform& other) const {
    other.localPosition = localPosition;
    other.localRotation = localRotation;
    other.localScale = localScale;
}

void Transform::Register(ComponentRegistry& registry) {
    registry.Register<Transform>("Transform")
        .Field("localPosition", &Transform::localPosition)
        .Field("localRotation", &Transform::localRotation)
        .Setter<Vector3>("localEulerAngles", [](Transform& t, Vector3 v) { t.SetLocalEulerAngles(v); })
        .Field("localScale", &Transform::localScale);
}

} // namespace Platform::Runtime
