#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/physics/Fwd.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"

#include <string>

namespace podium {

// One annotation pin of a 3D model: a point with a collider and a label with the pin's name. The label
// shows only while nothing stands between the main camera and the point, so a pin behind the model
// hides its label. Copied from a template under the model; main thread only.
class ModelPin : public engine::Cloneable<ModelPin, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<engine::Collider> colliderPoint;
    engine::Ref<engine::SceneObject> goTipUi;
    engine::Ref<engine::Transform> transUi;
    engine::Ref<engine::Component> lookAtCamera;
    engine::Ref<engine::Text> inputName;

    // A non-empty name replaces the template's text.
    void Init(const std::string& name);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
};

} // namespace podium
