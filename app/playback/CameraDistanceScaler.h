#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace podium {

// Scales its object with the square root of its distance to a camera (the main camera unless set), so
// a marker keeps a readable size as the view moves. Main thread only.
class CameraDistanceScaler : public engine::Cloneable<CameraDistanceScaler> {
public:
    // --- Scene fields.
    engine::Ref<engine::Transform> transCamera;
    float scaleMin { 0.1f };
    float scaleMax { 10.0f };
    float scaleFactor { 1.0f };
    // The distance measured by the last Scale.
    float distance { 0.0f };

    void Scale();

protected:
    void OnStart() override;
    void OnUpdate() override { Scale(); }
};

} // namespace podium
