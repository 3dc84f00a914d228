#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace podium {

class ISmartEventInstanceHandler;

// The destroy hook of a subscriber: a multicast callback that takes the subscriber. Every channel the
// subscriber listens to adds its removal here, so running the hook ends every subscription at once.
class DestroyInstanceHook {
public:
    using Action = std::function<void(ISmartEventInstanceHandler&)>;

    void Add(Action action) { _actions.push_back(std::move(action)); }
    // Runs the entries in the order they were added.
    void Invoke(ISmartEventInstanceHandler& handler) const
    {
        for (size_t index = 0; index < _actions.size(); ++index)
            _actions[index](handler);
    }
    bool empty() const { return _actions.empty(); }
    size_t size() const { return _actions.size(); }

private:
    std::vector<Action> _actions;
};

// A subscriber of the event bus. Main thread only.
class ISmartEventInstanceHandler {
public:
    // The subscriber's identity: unique among living subscribers and fixed for its life.
    virtual int32_t instanceID() const = 0;
    virtual DestroyInstanceHook& onDestroyInstance() = 0;
    virtual void setOnDestroyInstance(DestroyInstanceHook hook) = 0;
    // A token that expires when the subscriber is destroyed: a channel skips the listeners of a
    // subscriber whose token has expired, so a listener never runs on a destroyed object. An empty
    // token counts as expired.
    virtual std::weak_ptr<const void> SubscriberLiveness() const = 0;

protected:
    ~ISmartEventInstanceHandler() = default;
};

} // namespace podium
