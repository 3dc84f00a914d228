#pragma once

#include "engine/core/Object.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <memory>

namespace engine {

class SceneObject;

// SetParent: keep the world pose (local values recomputed) or keep the local values.
enum class KeepWorld : int32_t {
    No,
    Yes,
};

// Rotate and Translate: in the transform's own axes or in world axes.
enum class Space : int32_t {
    Self,
    World,
};

// The position, rotation and scale of a SceneObject, and its place in the tree. Each SceneObject owns
// exactly one, made with it; the UI layer derives RectTransform from it. Main thread only.
// Left-handed, Y up, +Z forward; localToWorld = parent's localToWorld · T·R·S.
class Transform : public Object {
public:
    Transform();
    // A copy holds the local values and no place in a tree.
    Transform(const Transform& other);
    ~Transform() override;

    // A copy of the dynamic type, for Instantiate; a subclass overrides it.
    virtual std::unique_ptr<Transform> Clone() const;

    SceneObject& sceneObject() const { return *_object; }

    // --- Tree
    Transform* parent() const;
    // Moves the object under parent (null: a root of its scene) as the last child. Sends
    // OnBeforeParentChange and OnParentChanged to the moved object's and its descendants' components.
    // A parent inside the object's own subtree is refused with an Error.
    void SetParent(Transform* parent, KeepWorld keep = KeepWorld::Yes);
    int32_t childCount() const;
    Transform& GetChild(int32_t index) const;
    int32_t siblingIndex() const;
    // Clamped to [0, n-1].
    void SetSiblingIndex(int32_t index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    Transform& root() const;
    // True for the transform itself too.
    bool IsChildOf(const Transform& ancestor) const;

    // --- Local values
    virtual Vec3 localPosition() const { return _localPosition; }
    virtual void setLocalPosition(Vec3 position);
    Quat localRotation() const { return _localRotation; }
    void setLocalRotation(Quat rotation);
    // Degrees in [0, 360), applied Z, then X, then Y.
    Vec3 localEuler() const;
    void setLocalEuler(Vec3 degrees);
    Vec3 localScale() const { return _localScale; }
    void setLocalScale(Vec3 scale);

    // --- World values
    Vec3 position() const;
    void setPosition(Vec3 position);
    Quat rotation() const;
    void setRotation(Quat rotation);
    Vec3 euler() const;
    void setEuler(Vec3 degrees);
    // The product of the scales up the tree (exact without rotated non-uniform scale).
    Vec3 worldScale() const;

    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;
    // rotation = Between(up, v) · rotation.
    void setUp(Vec3 direction);
    // rotation = LookAt(v).
    void setForward(Vec3 direction);

    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Translate(Vec3 offset, Space space = Space::Self);

    // --- Conversions
    Vec3 TransformPoint(Vec3 point) const;
    Vec3 InverseTransformPoint(Vec3 point) const;
    // Rotation only.
    Vec3 TransformDirection(Vec3 direction) const;
    Vec3 InverseTransformDirection(Vec3 direction) const;
    // Rotation and scale.
    Vec3 TransformVector(Vec3 vector) const;
    Vec3 InverseTransformVector(Vec3 vector) const;
    Mat4 localTrs() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;

protected:
    // Hooks for subclasses, called after the change is complete.
    virtual void DidChangeParent() { }
    virtual void ChildrenChanged() { }

    // For subclasses that keep their position in other terms (RectTransform).
    void storeLocalPosition(Vec3 position) { _localPosition = position; }

private:
    friend struct detail::Lifecycle;
    friend class SceneObject;

    SceneObject* _object { nullptr };
    Vec3 _localPosition { 0.0f, 0.0f, 0.0f };
    Quat _localRotation { Quat::Identity() };
    Vec3 _localScale { 1.0f, 1.0f, 1.0f };
};

} // namespace engine
