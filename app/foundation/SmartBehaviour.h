#pragma once

#include "engine/core/Component.h"
#include "foundation/ISmartEventInstanceHandler.h"

namespace podium {

// The base of the scene components that subscribe to the event bus. Its identity is the engine's
// instance id, and its destroy step runs the destroy hook, which ends every subscription the component
// made. A subclass with its own OnDestroy calls SmartBehaviour::OnDestroy() first. Main thread only.
//
// A copy (Instantiate) is a new subscriber with an empty hook: subscriptions are made in OnCreate or
// OnStart, so the copy makes its own.
class SmartBehaviour
    : public engine::Component
    , public ISmartEventInstanceHandler {
public:
    SmartBehaviour() = default;
    SmartBehaviour(const SmartBehaviour& other)
        : engine::Component(other)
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
