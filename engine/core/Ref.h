#pragma once

#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace engine {

// Thrown by Ref::operator-> on a destroyed target; the frame loop's guard logs it like any failure.
class DeadRefError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Ref::get is a main-thread operation: elsewhere it logs an Error and reads as null.
bool RefAccessAllowed();
[[noreturn]] void ThrowDeadRef(const char* typeName);
} // namespace detail

// The handle for anything kept beyond the current callback: the target's liveness token plus a
// pointer, reading as null from the moment the target is destroyed. Copy and drop anywhere; read
// (get, bool, ->) on the main thread.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T& target)
        : _liveness(target.Liveness())
        , _target(&target)
    {
    }
    Ref(T* target)
    {
        if (target) {
            _liveness = target->Liveness();
            _target = target;
        }
    }
    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : _liveness(other._liveness)
        , _target(other._target)
    {
    }

    // The target, or null when it was destroyed (or never set).
    T* get() const
    {
        if (!_target || _liveness.expired() || !detail::RefAccessAllowed())
            return nullptr;
        return _target;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const
    {
        T* target = get();
        if (!target)
            detail::ThrowDeadRef(typeid(T).name());
        return target;
    }
    T& operator*() const { return *operator->(); }

    // Whether this handle was ever given a target (it may be dead now).
    bool wasSet() const { return _target != nullptr; }
    void Reset() { *this = Ref(); }

    // Identity: the same target, alive or not. A new object at a dead one's address is another target.
    template <typename U> bool operator==(const Ref<U>& other) const
    {
        return static_cast<const void*>(_target) == static_cast<const void*>(other._target)
            && !_liveness.owner_before(other._liveness) && !other._liveness.owner_before(_liveness);
    }
    // A dead or empty handle equals nullptr.
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    template <typename U> friend class Ref;

    std::weak_ptr<const void> _liveness;
    T* _target { nullptr };
};

template <typename T> Ref(T&) -> Ref<T>;

// The same target seen as a U, or an empty Ref when the target is dead or not a U.
template <typename U, typename T> Ref<U> RefCast(const Ref<T>& ref)
{
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

// Runs f only while owner lives; for work that leaves the engine's own facilities.
template <typename F> auto Guarded(const Object& owner, F f)
{
    return [alive = owner.Liveness(), f = std::move(f)](auto&&... args) mutable {
        if (alive.expired())
            return;
        f(std::forward<decltype(args)>(args)...);
    };
}

// Maps the objects of an Instantiate source subtree to their copies. A component's RemapRefs
// passes each Ref field through it: refs into the source subtree then point into the copy.
class RefRemap {
public:
    void Add(const Object& source, Object& copy) { _copies[&source] = &copy; }
    Object* Find(const Object* source) const
    {
        auto found = _copies.find(source);
        return found == _copies.end() ? nullptr : found->second;
    }

    template <typename T> void operator()(Ref<T>& ref) const
    {
        T* target = ref.get();
        if (!target)
            return;
        Object* copy = Find(static_cast<const Object*>(target));
        if (!copy)
            return;
        if (auto* typed = dynamic_cast<T*>(copy))
            ref = Ref<T>(*typed);
    }

private:
    std::unordered_map<const Object*, Object*> _copies;
};

} // namespace engine
