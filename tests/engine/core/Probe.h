/*
 * Records callbacks in the order they happen so that tests can compare whole sequences. Most
 * overrides go through Note, which appends the entry and then runs the matching action if one is
 * set. Probes sharing a journal interleave their entries in it, and since a probe keeps only a
 * pointer, the journal must outlive the scene that holds the probe.
 */
#pragma once

// A component that writes each lifecycle callback it gets to a shared journal ("tag:callback"), with
// optional actions a scenario hangs on its callbacks.

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <string>
#include <vector>

namespace probe {

struct Journal {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    // The entries that start with the prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& entry : entries) {
            // Matches at position 0 only. A tag alone also matches longer tags that begin with it:
            // "p" finds "p:start" and "pq:start".
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        }
        return found;
    }
    void Clear() { entries.clear(); }
};

class Probe : public engine::Cloneable<Probe> {
public:
    // Lower orders run first; probes with equal orders run as they were added.
    Probe(Journal& journal, std::string tag, int32_t order = 0)
        : _journal(&journal)
        , _tag(std::move(tag))
        , _order(order)
    {
    }

    int32_t ExecutionOrder() const override { return _order; }
    const std::string& tag() const { return _tag; }
    void setTag(std::string tag) { _tag = std::move(tag); }

    std::function<void()> onCreate, onActivate, onDeactivate, onStart, onUpdate, onLateUpdate, onDestroy;
    std::function<void(bool)> onAppPause;
    std::function<void()> onParentChanged;

protected:
    void OnCreate() override { Note("create", onCreate); }
    void OnActivate() override { Note("activate", onActivate); }
    void OnDeactivate() override { Note("deactivate", onDeactivate); }
    void OnStart() override { Note("start", onStart); }
    void OnUpdate() override { Note("update", onUpdate); }
    void OnLateUpdate() override { Note("late", onLateUpdate); }
    void OnDestroy() override { Note("destroy", onDestroy); }
    // Does not use Note, because its action takes the paused flag and the entry's name depends on
    // it.
    void OnAppPause(bool paused) override
    {
        _journal->Add(_tag + (paused ? ":pause" : ":resume"));
        if (onAppPause)
            onAppPause(paused);
    }
    void OnBeforeParentChange() override { _journal->Add(_tag + ":beforeParent"); }
    void OnParentChanged() override { Note("parentChanged", onParentChanged); }

private:
    void Note(const char* callback, const std::function<void()>& action)
    {
        // Written before the action runs, so the entry is there even if the action throws.
        _journal->Add(_tag + ":" + callback);
        if (action)
            action();
    }

    Journal* _journal;
    std::string _tag;
    int32_t _order;
};

} // namespace probe
