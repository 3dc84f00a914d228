#pragma once

#include "engine/core/Fwd.h"
#include "foundation/ISmartEventInstanceHandler.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace podium {

// The event-bus subscriber half of SmartBehaviour and SmartScrollerBehaviour, on top of the component
// base each needs. Its identity is the engine's instance id, and its destroy step runs the destroy hook,
// which ends every subscription the component made. Main thread only.
template <typename ComponentBase>
class SmartSubscriber
    : public ComponentBase
    , public ISmartEventInstanceHandler {
public:
    SmartSubscriber() = default;
    // A copy (Instantiate, a new row from a template) is a new subscriber with an empty hook:
    // subscriptions are made in OnCreate or OnStart, so the copy makes its own.
    SmartSubscriber(const SmartSubscriber& other)
        : ComponentBase(other)
    {
    }

    int32_t instanceID() const override { return this->instanceId(); }
    DestroyInstanceHook& onDestroyInstance() override { return _onDestroyInstance; }
    void setOnDestroyInstance(DestroyInstanceHook hook) override { _onDestroyInstance = std::move(hook); }
    std::weak_ptr<const void> SubscriberLiveness() const override { return this->Liveness(); }

    engine::Transform& Transform() const { return this->transform(); }

protected:
    // A subclass with its own OnDestroy calls its base's OnDestroy() first.
    void OnDestroy() override
    {
        if (!_onDestroyInstance.empty())
            _onDestroyInstance.Invoke(*this);
    }

private:
    DestroyInstanceHook _onDestroyInstance;
};

} // namespace podium
