#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/SmartEvent.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <string>

namespace podium {

// One entry of the open playlist on the session screen: the visual item's name, a badge for apps,
// quizzes and slideshows, and the price coloured by whether the balance covers it. A tap on an
// affordable row that is not selected announces the entry on the class-wide onClick channel; every row
// shows its selection marker exactly while its entry is the one announced or played. Main thread only;
// rows are copies of the screen's template and live until the list is rebuilt.
class PlaylistContentListItem : public engine::Cloneable<PlaylistContentListItem, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<UiButton> button;
    engine::Ref<ContentImageUi> contentImage;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::Text> textCost;
    engine::Ref<engine::SceneObject> goApp;
    engine::Ref<engine::SceneObject> goQuiz;
    engine::Ref<engine::SceneObject> goSlideshow;
    engine::Ref<engine::SceneObject> goSelector;

    // A row announces a tap on its entry here.
    static SmartEvent<PlaylistContentItemPtr>& onClick();

    void Init(PlaylistContentItemPtr item);
    void OnClick();
    void UpdateUi();
    void UpdateCost();

    const PlaylistContentItemPtr& item() const { return _item; }
    bool canPlay() const { return _canPlay; }

    // The price colour: white for a free entry, else green when the balance covers it and red when not.
    static std::string CostColor(bool hasCost, bool canPlay);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;

private:
    void ShowSelector(const PlaylistContentItemPtr& announced);

    PlaylistContentItemPtr _item;
    bool _canPlay { false };
};

} // namespace podium
