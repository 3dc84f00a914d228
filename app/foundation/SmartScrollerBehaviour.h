#pragma once

#include "engine/ui/RecyclingList.h"
#include "foundation/ISmartEventInstanceHandler.h"

namespace podium {

// SmartBehaviour for the rows of a recycling scroll list: a list cell that subscribes to the event bus.
// Its identity is the engine's instance id, and its destroy step runs the destroy hook, ending every
// subscription. A pooled row is deactivated, not destroyed, so it keeps its subscriptions while it
// waits to be reused. A subclass with its own OnDestroy calls SmartScrollerBehaviour::OnDestroy()
// first. Main thread only.
class SmartScrollerBehaviour
    : public engine::ListCell
    , public ISmartEventInstanceHandler {
public:
    SmartScrollerBehaviour() = default;
    // A copy (a new row from a template) is a new subscriber with an empty hook.
    SmartScrollerBehaviour(const SmartScrollerBehaviour& other)
        : engine::ListCell(other)
    {
    }

    int32_t instanceID() const override { return instanceId(); }
    DestroyInstanceHook& onDestroyInstance() override { return _onDestroyInstance; }
    void setOnDestroyInstance(DestroyInstanceHook hook) override { _onDestroyInstance = std::move(hook); }
    std::weak_ptr<const void> SubscriberLiveness() const override { return Liveness(); }

    // The component's transform, looked up once.
    engine::Transform& Transform() const;

protected:
    void OnDestroy() override;

private:
    DestroyInstanceHook _onDestroyInstance;
    mutable engine::Transform* _transform { nullptr };
    mutable bool _transformSet { false };
};

} // namespace podium
