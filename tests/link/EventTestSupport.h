#pragma once

#include "foundation/ISmartEventInstanceHandler.h"

#include <atomic>
#include <memory>

namespace podium::testing {

// A bus subscriber that is not a scene component: tests listen through it and leave every channel
// when it goes.
class TestSubscriber : public ISmartEventInstanceHandler {
public:
    TestSubscriber()
        : _id(NextId()++)
    {
    }
    ~TestSubscriber()
    {
        _alive.reset();
        _hook.Invoke(*this);
    }
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    int32_t instanceID() const override { return _id; }
    DestroyInstanceHook& onDestroyInstance() override { return _hook; }
    void setOnDestroyInstance(DestroyInstanceHook hook) override { _hook = std::move(hook); }
    std::weak_ptr<const void> SubscriberLiveness() const override { return _alive; }

private:
    static std::atomic<int32_t>& NextId()
    {
        // Far above the engine's instance ids, so the two never meet.
        static std::atomic<int32_t> next { 1'000'000'000 };
        return next;
    }

    int32_t _id;
    std::shared_ptr<const void> _alive { std::make_shared<int>(0) };
    DestroyInstanceHook _hook;
};

} // namespace podium::testing
