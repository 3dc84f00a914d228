#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RefRemap;
class Routine;
class SceneObject;
class Transform;

// Names one routine started on a component; an id of 0 is the invalid handle.
struct RoutineHandle {
    uint64_t id { 0 };
    bool valid() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Behaviour attached to a SceneObject, which owns it. Main thread only. The engine calls the
// virtual callbacks below, each inside a guard that logs what it throws; they are empty by default.
//
// A component type that Instantiate may copy derives through Cloneable<Self> (below) and passes
// every Ref field to the RefRemap in RemapRefs.
class Component : public Object {
public:
    Component();
    // A copy is unattached and not yet created; it keeps the source's enabled flag. Event fields
    // copy empty, so a component wires its children's events in OnCreate.
    Component(const Component& other);
    ~Component() override;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // Created, enabled and on an object active in hierarchy.
    bool IsActiveAndEnabled() const;

    SceneObject& sceneObject() const { return *_object; }
    Transform& transform() const;

    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;

    // Lower runs first, in every ordered pass (creation, start, update, late update, pause).
    virtual int32_t ExecutionOrder() const { return 0; }
    // The dynamic type's name, for log lines.
    virtual std::string TypeName() const;

    // A copy for Instantiate; null for a type that cannot be copied (Instantiate then leaves it out
    // with a Warning). Cloneable<Self> implements it with the copy constructor.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapRefs(RefRemap& remap) { (void)remap; }

    // Routines (C++20 coroutines, see Routine.h) hosted here. Starting runs the body up to its first
    // wait; a host not active in hierarchy refuses with an Error and an invalid handle. A routine ends
    // for good when its host is destroyed or its object leaves active-in-hierarchy (disabling the host
    // does not stop it).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Named timers in game time, firing in the routines phase; they run on while the host is disabled
    // or inactive and end with its destruction or CancelInvoke.
    void Invoke(std::string name, float delay, std::function<void()> action);
    void InvokeRepeating(std::string name, float firstDelay, float period, std::function<void()> action);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

protected:
    virtual void OnCreate() { }
    // On becoming, and ceasing to be, active-and-enabled.
    virtual void OnActivate() { }
    virtual void OnDeactivate() { }
    virtual void OnStart() { }
    // Per frame. A component whose class does not override one of these is left out of that pass once
    // the base version has run: an override must not call the base version.
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnDestroy() { }
    virtual void OnAppPause(bool paused) { (void)paused; }
    // For UI: the object's rect changed size; the object (or an ancestor) is about to move, or moved,
    // to another parent.
    virtual void OnRectSizeChanged() { }
    virtual void OnBeforeParentChange() { }
    virtual void OnParentChanged() { }

private:
    friend struct detail::Lifecycle;

    SceneObject* _object { nullptr };
    bool _enabled { true };
    // Lifecycle state, owned by the engine.
    bool _created { false };
    bool _activated { false }; // OnActivate sent without its OnDeactivate yet
    bool _started { false };
    bool _destroying { false };
    bool _destroyPending { false };
    bool _inBatch { false };
    // A copy of the object's active-in-hierarchy, kept with it, so the frame's passes read one
    // component and not its object too.
    bool _objectActive { true };
    // The base OnUpdate / OnLateUpdate ran: the class has none of its own.
    bool _noUpdate { false };
    bool _noLateUpdate { false };
    int32_t _order { 0 }; // ExecutionOrder(), read once when the component is created
};

// Gives a component type its Clone(): `class Spinner : public engine::Cloneable<Spinner> { ... };`
// or, below another base, `class Fancy : public engine::Cloneable<Fancy, Button> { ... };`.
template <typename Derived, typename Base = Component> class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace engine

// Component::GetComponent(s) are defined there, once SceneObject is complete.
#include "engine/core/SceneObject.h"
