#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace podium {

// The app's one modal message box: a panel with a text and Yes and No buttons. Information texts
// are queued and shown one per close; a question is shown at once and answered through its
// callback. Texts sent on Events::Message land here too. The label shows plain text: the box
// carries server replies, whose markup must never be interpreted. Main thread only.
class Message : public engine::Cloneable<Message, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<UiCanvas> canvas;
    engine::Ref<engine::Text> text;
    engine::Ref<UiButton> buttonYes;
    engine::Ref<UiButton> buttonNo;

    // Queues an information box; texts queued before the box exists wait for it.
    static void Info(const std::string& text);
    // Shows a question at once, replacing whatever the box shows; onAnswer gets true for Yes.
    // Without a box in the scene the question is logged and dropped.
    static void Question(
        const std::string& textQuestion, const std::string& textYes, std::function<void(bool)> onAnswer);
    static void ErrorContentItemNotFound(int32_t id);

    static size_t pendingCount() { return events.size(); }
    static void ResetForTesting();

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Answer(bool yes);
    void Open(const std::string& label);

    static inline std::deque<std::function<void()>> events;
    static inline engine::Ref<Message> _instance;
    static inline std::function<void(bool)> _onAnswer;
};

} // namespace podium
