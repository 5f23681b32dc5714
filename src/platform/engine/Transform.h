#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace Platform::Runtime {

// Local pose of an object relative to its parent; every object has exactly one (it may be of a
// derived type, e.g. a rect transform). The hierarchy itself lives on SceneObject; Parent() and
// children here are shortcuts to it.
class Transform : public Component {
public:
    Transform() { SkipUpdates(); }

    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 value) { localPosition = value; }
    Quaternion LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quaternion value) { localRotation = value; }
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::Euler(degrees); }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 value) { localScale = value; }

    // World pose through the parent chain.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Maps a point from this transform's local space to world space.
    Vector3 TransformPoint(Vector3 local) const;

    // Parent's transform, or nullptr for a root object.
    Transform* Parent() const;
    void SetParent(Transform* parent);
    std::size_t ChildCount() const;
    Transform& GetChild(std::size_t index) const;

    // Registered field names: "localPosition" [x,y,z], "localRotation" [x,y,z,w] or
    // {"euler":[x,y,z]}, "localEulerAngles" [x,y,z], "localScale" [x,y,z].
    static void Register(class ComponentRegistry& registry);

protected:
    friend class SceneObject;
    // Copies the pose into a replacing transform.
    void CopyPoseTo(Transform& other) const;

    Vector3 localPosition{};
    Quaternion localRotation{};
    Vector3 localScale = Vector3::One();
};

} // namespace Platform::Runtime
