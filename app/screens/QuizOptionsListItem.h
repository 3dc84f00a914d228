#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/SmartEvent.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <memory>

namespace podium {

// One answer option of the quiz's current question. A tap flips the option's selection in the quiz
// data, unless it would be the question's third selected option; every row of the question hears each
// change on the class-wide onSelect channel and keeps the count of selected options. Main thread only;
// rows are copies of the quiz screen's template, rebuilt per question.
class QuizOptionsListItem : public engine::Cloneable<QuizOptionsListItem, SmartBehaviour> {
public:
    // The most options of one question that may be selected at once.
    static constexpr int32_t MaxSelected = 2;

    // --- Scene fields.
    engine::Ref<UiButton> button;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::SceneObject> goSelector;

    // The option points into the quiz item's data and keeps that item alive.
    using OptionPtr = std::shared_ptr<QuizOption>;
    static SmartEvent<OptionPtr>& onSelect();

    void Init(OptionPtr option);
    void OnClick();
    void UpdateUi();

    const OptionPtr& option() const { return _option; }
    int32_t selectedCount() const { return _selectedCount; }

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;

private:
    OptionPtr _option;
    int32_t _selectedCount { 0 };
};

} // namespace podium
