#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Fwd.h"

#include <functional>

namespace podium {

// Reports whether its element can be seen through the enclosing scroll view's viewport: visible when
// at least one of its corners lies inside (minimum edges inclusive, maximum edges exclusive).
class ScrollElementVisibility : public engine::Cloneable<ScrollElementVisibility> {
public:
    // Called with each change of visibility; the first report comes when it first becomes visible.
    std::function<void(bool)> onVisibilityChanged;

    bool isVisible() const { return _isVisible; }
    void CheckVisibility();
    bool ComputeVisibility() const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    static engine::Routine StartRoutineBody(engine::Ref<ScrollElementVisibility> self);

    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _viewport;
    engine::SubscriptionId _subscription { 0 };
    bool _isVisible { false };
};

} // namespace podium
