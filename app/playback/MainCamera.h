#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"

namespace podium {

// Marks the main camera and gives code anywhere static access to it. The transform and camera of the
// first active MainCamera are cached on first use; disabling a MainCamera clears the cache, so the
// next read looks again. Main thread only.
class MainCamera : public engine::Cloneable<MainCamera> {
public:
    static engine::Transform* Transform();
    static engine::Camera* Camera();
    // The main camera's forward made level (its part along the world up removed) and normalised; zero
    // when it looks straight up or down, or without a main camera.
    static engine::Vec3 flatForward();

    static void ResetForTesting();

protected:
    void OnDeactivate() override;

private:
    static void Find();

    static inline engine::Ref<engine::Transform> _transform;
    static inline engine::Ref<engine::Camera> _camera;
};

// The forward direction of `transform` made level and normalised; zero when at most 0.00001 remains.
engine::Vec3 FlatForward(const engine::Transform& transform);

} // namespace podium
