/*
 * Runs one shared message box for notices and questions. Info queues a closure, and OnUpdate runs
 * the next one when the panel is hidden, so notices appear one after another. Question skips the
 * queue and opens the box at once. Both buttons lead to Answer, which hides the panel and calls
 * the stored callback. The queue, the callback and the box reference are shared by the static
 * methods.
 */
#include "toolkit/Message.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

#include <cassert>
#include <string_view>

namespace podium {

namespace {

constexpr std::string_view ContentNotFoundText = "Контент с идентификатором {0} не найден!";

} // namespace

void Message::OnCreate()
{
    // The box created last becomes the one the static methods use.
    _instance = engine::Ref<Message>(*this);
    // Keeps markup inside a message visible as plain characters.
    if (auto* label = text.get())
        label->setRichText(false);
    Events::Message().Listen(
        *this, [](const std::string& message) { Info(message); }, 0);
    if (auto* yes = buttonYes.get())
        yes->onClick.Subscribe(*this, [this] { Answer(true); });
    if (auto* no = buttonNo.get())
        no->onClick.Subscribe(*this, [this] { Answer(false); });
}

void Message::OnUpdate()
{
    // Running an entry opens the box, so at most one opens per frame; one that fails to open (a box
    // without its panel) waits for the next frame instead of spinning here.
    UiCanvas* panel = canvas.get();
    if (events.empty() || !panel || panel->isShowed())
        return;
    // The entry leaves the queue before it runs, so it is shown once even if running it changes
    // the queue.
    auto action = std::move(events.front());
    events.pop_front();
    action();
}

void Message::Answer(bool yes)
{
    // Hiding comes first: a callback that opens a new question would otherwise have its panel
    // hidden straight away.
    if (auto* panel = canvas.get())
        panel->Hide();
    if (_onAnswer) {
        // The answer may ask a new question, which replaces the stored callback.
        auto onAnswer = _onAnswer;
        onAnswer(yes);
    }
}

void Message::Open(const std::string& label)
{
    if (auto* labelText = text.get())
        labelText->setText(label);
    if (auto* panel = canvas.get())
        panel->Show();
}

void Message::Info(const std::string& message)
{
    assert(ThreadDispatcher::IsMainThread());
    events.push_back([message] {
        // The box is looked up when the entry runs, not when it is queued, so a notice may be
        // queued before a box exists.
        Message* box = _instance.get();
        if (!box)
            return;
        if (auto* yes = box->buttonYes.get())
            yes->sceneObject().setActive(false);
        // Drops the callback of an earlier question, so closing this notice does not answer it
        // again.
        _onAnswer = nullptr;
        box->Open(message);
    });
}

void Message::Question(
    const std::string& textQuestion, const std::string& textYes, std::function<void(bool)> onAnswer)
{
    assert(ThreadDispatcher::IsMainThread());
    Message* box = _instance.get();
    if (!box) {
        if (Log::canError)
            Log::Error(
                "[Message] No message box in the scene: the question [" + textQuestion + "] is dropped");
        return;
    }
    if (auto* yes = box->buttonYes.get()) {
        // A notice may have hidden this button, so each question shows it again. The caption
        // search includes inactive children.
        yes->sceneObject().setActive(true);
        if (auto* caption = yes->sceneObject().FindInChildren<engine::Text>(engine::Inactive::Include))
            caption->setText(textYes);
    }
    _onAnswer = std::move(onAnswer);
    box->Open(textQuestion);
}

void Message::ErrorContentItemNotFound(int32_t id)
{
    std::string message(ContentNotFoundText);
    const auto placeholder = message.find("{0}");
    // The 3 is the length of "{0}"; the text constant must keep that placeholder. An id of 42
    // replaces it with "42".
    message.replace(placeholder, 3, std::to_string(id));
    Info(message);
}

void Message::ResetForTesting()
{
    events.clear();
    _instance.Reset();
    _onAnswer = nullptr;
}

void Message::RemapRefs(engine::RefRemap& remap)
{
    remap(canvas);
    remap(text);
    remap(buttonYes);
    remap(buttonNo);
}

} // namespace podium
