/*
 * Stores a local position, rotation and scale per node and derives world values on demand by
 * walking up the parents, so a changed ancestor shows at the next read. World setters convert into
 * the parent's space and go through the local setters. Tree changes edit the owning lists through
 * detail::Lifecycle: SetParent sends its first notice, moves the object, restores the pose if
 * asked, then runs the hooks, activity callbacks and last notice, in that order. Callbacks may
 * destroy objects, hence the liveness checks between steps.
 */
#include "engine/core/Transform.h"

#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

#include <algorithm>

namespace engine {

namespace {

float SafeDivide(float value, float by)
{
    // A zero parent scale cannot be undone, so the wanted scale is kept as the local one;
    // otherwise a world scale of 2 under a parent scale of 4 gives 0.5.
    return by == 0.0f ? value : value / by;
}

void SendToSubtree(SceneObject& root, detail::Lifecycle::Notice notice)
{
    // The targets are gathered with their liveness before the first call, since a callback may
    // destroy components or change the tree being walked. Each is checked again just before its
    // turn, so one destroyed or disabled by an earlier callback is skipped.
    std::vector<detail::Tracked<Component>> targets;
    for (Component* component : root.FindAllInChildren<Component>(Inactive::Skip))
        targets.push_back({ component, component->Liveness() });
    for (auto& entry : targets) {
        if (entry.live() && entry.target->IsActiveAndEnabled())
            detail::Lifecycle::Send(*entry.target, notice);
    }
}

} // namespace

Transform::Transform() = default;

Transform::Transform(const Transform& other)
    : Object(other)
    , _localPosition(other._localPosition)
    , _localRotation(other._localRotation)
    , _localScale(other._localScale)
{
}

Transform::~Transform() = default;

std::unique_ptr<Transform> Transform::Clone() const
{
    return std::make_unique<Transform>(*this);
}

Transform* Transform::parent() const
{
    // Null for a root and also for a transform not yet bound to an object, such as a fresh Clone;
    // its world values then equal its local ones.
    return _object && _object->parent() ? &_object->parent()->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, KeepWorld keep)
{
    if (!CheckMainThread("Transform::SetParent"))
        return;
    // Also covers null for an object that is already a root: no notices go out and the sibling
    // order stays.
    if (newParent == parent())
        return;
    SceneObject& object = *_object;
    if (!object.IsAlive() || detail::Lifecycle::IsDestroying(object)) {
        LogSink::Error("[Transform] SetParent on destroyed object " + object.name());
        return;
    }
    if (newParent && (!newParent->IsAlive() || detail::Lifecycle::IsDestroying(newParent->sceneObject()))) {
        LogSink::Error("[Transform] SetParent of " + object.name() + " to a destroyed parent");
        return;
    }
    // IsChildOf is true for the transform itself, so this refuses self-parenting as well as a
    // cycle, which would make the upward walks endless.
    if (newParent && newParent->IsChildOf(*this)) {
        LogSink::Error("[Transform] SetParent of " + object.name() + " into its own subtree refused");
        return;
    }
    // Taken before the move: the pose is computed through the old parent, and Detach and
    // AttachUnder overwrite the activity flag.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 scale = worldScale();
    const bool wasActive = object.activeInHierarchy();

    SendToSubtree(object, detail::Lifecycle::Notice::BeforeParentChange);
    // A callback may have destroyed the object just now; nothing has been moved yet, so there is
    // nothing to undo.
    if (!object.IsAlive() || detail::Lifecycle::IsDestroying(object))
        return;

    Scene& scene = object.scene();
    SceneObject* oldParent = object.parent();
    auto owned = detail::Lifecycle::Detach(object);
    detail::Lifecycle::AttachUnder(std::move(owned), newParent ? &newParent->sceneObject() : nullptr, scene);
    if (keep == KeepWorld::Yes) {
        setRotation(worldRotation);
        const Vec3 parentScale = newParent ? newParent->worldScale() : Vec3::One();
        _localScale = { SafeDivide(scale.x, parentScale.x), SafeDivide(scale.y, parentScale.y),
            SafeDivide(scale.z, parentScale.z) };
        setPosition(worldPosition);
    }
    detail::Lifecycle::NotifyChildrenChanged(oldParent);
    detail::Lifecycle::NotifyChildrenChanged(object.parent());
    DidChangeParent();
    // The flags already follow the new parent; this compares them with the old state and sends
    // activation callbacks only if it differs.
    detail::Lifecycle::ActivityChanged(object, wasActive);
    if (object.IsAlive())
        SendToSubtree(object, detail::Lifecycle::Notice::ParentChanged);
}

int32_t Transform::childCount() const
{
    return _object->childCount();
}

Transform& Transform::GetChild(int32_t index) const
{
    return _object->GetChild(index).transform();
}

int32_t Transform::siblingIndex() const
{
    auto& siblings = detail::Lifecycle::SiblingsOf(*_object);
    for (size_t index = 0; index < siblings.size(); ++index) {
        if (siblings[index].get() == _object)
            return static_cast<int32_t>(index);
    }
    return 0;
}

void Transform::SetSiblingIndex(int32_t index)
{
    if (!CheckMainThread("Transform::SetSiblingIndex"))
        return;
    auto& siblings = detail::Lifecycle::SiblingsOf(*_object);
    const int32_t last = static_cast<int32_t>(siblings.size()) - 1;
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs low <= high.
    const int32_t target = std::clamp(index, 0, std::max(last, 0));
    const int32_t current = siblingIndex();
    if (target == current)
        return;
    auto owned = std::move(siblings[static_cast<size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    // The target counts positions after the removal: moving A in [A, B, C] to 2 leaves [B, C],
    // then inserts at the end for [B, C, A].
    siblings.insert(siblings.begin() + target, std::move(owned));
    detail::Lifecycle::NotifyChildrenChanged(_object->parent());
}

void Transform::SetAsFirstSibling()
{
    SetSiblingIndex(0);
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(static_cast<int32_t>(detail::Lifecycle::SiblingsOf(*_object).size()) - 1);
}

Transform& Transform::root() const
{
    const Transform* node = this;
    while (Transform* up = node->parent())
        node = up;
    return const_cast<Transform&>(*node);
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* node = this; node; node = node->parent()) {
        if (node == &ancestor)
            return true;
    }
    return false;
}

void Transform::setLocalPosition(Vec3 position)
{
    _localPosition = position;
}

void Transform::setLocalRotation(Quat rotation)
{
    _localRotation = rotation;
}

Vec3 Transform::localEuler() const
{
    return _localRotation.ToEuler();
}

void Transform::setLocalEuler(Vec3 degrees)
{
    setLocalRotation(Quat::FromEuler(degrees));
}

void Transform::setLocalScale(Vec3 scale)
{
    _localScale = scale;
}

Vec3 Transform::position() const
{
    const Transform* up = parent();
    return up ? up->localToWorld().TransformPoint(localPosition()) : localPosition();
}

void Transform::setPosition(Vec3 position)
{
    const Transform* up = parent();
    // Uses the virtual setter so that a subclass keeping its position in other terms takes part.
    setLocalPosition(up ? up->worldToLocal().TransformPoint(position) : position);
}

Quat Transform::rotation() const
{
    const Transform* up = parent();
    return up ? up->rotation() * _localRotation : _localRotation;
}

void Transform::setRotation(Quat rotation)
{
    const Transform* up = parent();
    // World rotation is parent * local, so local is the parent's inverse * world.
    setLocalRotation(up ? Inverse(up->rotation()) * rotation : rotation);
}

Vec3 Transform::euler() const
{
    return rotation().ToEuler();
}

void Transform::setEuler(Vec3 degrees)
{
    setRotation(Quat::FromEuler(degrees));
}

Vec3 Transform::worldScale() const
{
    Vec3 scale = _localScale;
    for (const Transform* up = parent(); up; up = up->parent())
        scale = { scale.x * up->_localScale.x, scale.y * up->_localScale.y, scale.z * up->_localScale.z };
    return scale;
}

Vec3 Transform::right() const
{
    return rotation() * Vec3::Right();
}

Vec3 Transform::up() const
{
    return rotation() * Vec3::Up();
}

Vec3 Transform::forward() const
{
    return rotation() * Vec3::Forward();
}

void Transform::setUp(Vec3 direction)
{
    setRotation(Quat::Between(up(), direction) * rotation());
}

void Transform::setForward(Vec3 direction)
{
    setRotation(Quat::LookAt(direction));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space)
{
    const Quat turn = Quat::FromEuler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        setLocalRotation(_localRotation * turn);
    else
        setRotation(turn * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space)
{
    const Quat turn = Quat::FromAxisAngle(axis, degrees);
    if (space == Space::Self)
        setLocalRotation(_localRotation * turn);
    else
        setRotation(turn * rotation());
}

void Transform::Translate(Vec3 offset, Space space)
{
    // A Self offset is rotated but not scaled: (0, 0, 1) moves one world unit along forward() even
    // at scale 2.
    setPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

Vec3 Transform::TransformPoint(Vec3 point) const
{
    return localToWorld().TransformPoint(point);
}

Vec3 Transform::InverseTransformPoint(Vec3 point) const
{
    return worldToLocal().TransformPoint(point);
}

Vec3 Transform::TransformDirection(Vec3 direction) const
{
    return rotation() * direction;
}

Vec3 Transform::InverseTransformDirection(Vec3 direction) const
{
    return Inverse(rotation()) * direction;
}

Vec3 Transform::TransformVector(Vec3 vector) const
{
    return localToWorld().TransformDirection(vector);
}

Vec3 Transform::InverseTransformVector(Vec3 vector) const
{
    return worldToLocal().TransformDirection(vector);
}

Mat4 Transform::localTrs() const
{
    return Mat4::FromTrs(localPosition(), _localRotation, _localScale);
}

Mat4 Transform::localToWorld() const
{
    const Transform* up = parent();
    // Recurses to the root, giving root * ... * parent * local, so the local transform applies to
    // a point first.
    return up ? up->localToWorld() * localTrs() : localTrs();
}

Mat4 Transform::worldToLocal() const
{
    return localToWorld().Inverse();
}

} // namespace engine
