#pragma once

#include "foundation/ISmartEventInstanceHandler.h"

#include <memory>

namespace podium::testing {

// A subscriber outside the scene: Destroy() does what a component's destroy step does.
class TestHandler : public ISmartEventInstanceHandler {
public:
    TestHandler()
        : _id(++_lastId)
    {
    }
    TestHandler(const TestHandler&) = delete;
    TestHandler& operator=(const TestHandler&) = delete;
    virtual ~TestHandler() = default;

    int32_t instanceID() const override { return _id; }
    DestroyInstanceHook& onDestroyInstance() override { return _hook; }
    void setOnDestroyInstance(DestroyInstanceHook hook) override { _hook = std::move(hook); }
    std::weak_ptr<const void> SubscriberLiveness() const override { return _alive; }

    // Runs the destroy hook, then expires the token.
    void Destroy()
    {
        if (!_hook.empty())
            _hook.Invoke(*this);
        _alive.reset();
    }
    // Expires the token without running the hook: a subscriber gone without unsubscribing.
    void ExpireOnly() { _alive.reset(); }

private:
    static inline int32_t _lastId = 1000;
    int32_t _id;
    DestroyInstanceHook _hook;
    std::shared_ptr<int> _alive { std::make_shared<int>(0) };
};

} // namespace podium::testing
