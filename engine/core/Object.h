#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace detail {
struct Lifecycle;
}

// The base of everything a scene holds: scene objects, their transforms and components.
// Main thread only, except Liveness(): its token may be copied to and dropped on any thread, and
// expires at the moment the object is destroyed (not when its memory goes, which is later).
class Object {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: a fresh instance id and liveness, the same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Greater than zero, given in creation order, never reused while the process runs.
    int32_t instanceId() const { return _instanceId; }
    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    std::weak_ptr<const void> Liveness() const { return _liveness; }
    // False from the moment the object is destroyed (DestroyImmediate, or a deferred Destroy carried out).
    bool IsAlive() const { return _liveness != nullptr; }

private:
    friend struct detail::Lifecycle;

    int32_t _instanceId;
    std::string _name;
    std::shared_ptr<const void> _liveness;
};

} // namespace engine
