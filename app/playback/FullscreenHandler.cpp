/*
 * Moves the content picture and the preview panel between their window and full-screen places.
 * Creation makes both render textures, shows the window one and wires the buttons; the four
 * actions then go through Switch, which sets orientation, state, texture and parent in turn.
 * Switch also turns the frame updates on while either state lasts, and those updates watch for
 * Escape. Escape clicks the exit button instead of calling the exit method, so anything else
 * subscribed to that button runs too.
 */
#include "playback/FullscreenHandler.h"

#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Log.h"
#include "toolkit/UiButton.h"

#include <algorithm>
#include <exception>

namespace podium {

namespace {

constexpr int32_t DepthBits = 16;

} // namespace

bool FullscreenHandler::DeviceAutoRotationIsOn()
{
    try {
        const auto value = engine::AndroidBridge::GetInt("accelerometer_rotation");
        // A missing value counts as off, the same as a failed read, and leaving full screen then
        // goes to portrait.
        return value && *value == 1;
    } catch (const std::exception& error) {
        if (Log::canWarning)
            Log::Warning(std::string("[FullscreenHandler] Auto-rotation setting cannot be read [") + error.what() + "]");
        return false;
    }
}

void FullscreenHandler::OnCreate()
{
    // Read once; RestoreOrientation uses this value for the life of the component.
    _deviceAutoRotationIsOn = DeviceAutoRotationIsOn();
    // Sorting the two sides makes the sizes independent of how the device is held at start: 1080
    // by 2400 and 2400 by 1080 both give a 1080 by 540 window and a 2400 by 1080 full screen.
    const int32_t smaller = std::min(engine::Screen::width(), engine::Screen::height());
    const int32_t larger = std::max(engine::Screen::width(), engine::Screen::height());
    _rtWindow = engine::RenderTexture::Create(smaller, static_cast<int32_t>(smaller * 0.5f), DepthBits);
    _rtFullScreen = engine::RenderTexture::Create(larger, smaller, DepthBits);
    ShowTexture(_rtWindow);

    // The action is captured by value because the click handler outlives this method. A button the
    // scene does not give is skipped.
    const auto bind = [this](const engine::Ref<UiButton>& button, void (FullscreenHandler::*action)()) {
        if (auto* target = button.get())
            target->onClick.Subscribe(*this, [this, action] { (this->*action)(); });
    };
    bind(buttonFullscreenEnter, &FullscreenHandler::Enter);
    bind(buttonFullscreenExit, &FullscreenHandler::Exit);
    bind(buttonFullscreenPreviewEnter, &FullscreenHandler::EnterPreview);
    bind(buttonFullscreenPreviewExit, &FullscreenHandler::ExitPreview);
    setEnabled(false);
}

// Camera and image are changed together, since the image would otherwise show a texture the camera
// no longer draws into.
void FullscreenHandler::ShowTexture(const std::shared_ptr<engine::RenderTexture>& texture)
{
    if (auto* camera = cameraScreens.get())
        camera->setTarget(texture);
    if (auto* image = imageScreen.get())
        image->setTexture(texture);
}

void FullscreenHandler::RestoreOrientation() const
{
    engine::Screen::setOrientation(
        _deviceAutoRotationIsOn ? engine::ScreenOrientation::Auto : engine::ScreenOrientation::Portrait);
}

void FullscreenHandler::SetParent(engine::RectTransform& child, engine::RectTransform& parent)
{
    // The offsets belonged to the old parent, so they are zeroed after the move and the child sits
    // on its anchors under the new one.
    child.SetParent(&parent, engine::KeepWorld::No);
    child.setAnchoredPosition({ 0.0f, 0.0f });
    child.setSizeDelta({ 0.0f, 0.0f });
}

void FullscreenHandler::Enter()
{
    Switch(_isFullScreen, true, &_rtFullScreen, rectScreen, rectParentFullScreen);
}

void FullscreenHandler::Exit()
{
    Switch(_isFullScreen, false, &_rtWindow, rectScreen, rectParentDef);
}

void FullscreenHandler::EnterPreview()
{
    // No texture is passed, so the content camera keeps its current target while the preview
    // moves.
    Switch(_isFullScreenPreview, true, nullptr, rectPreview, rectPreviewParentFullScreen);
}

void FullscreenHandler::ExitPreview()
{
    Switch(_isFullScreenPreview, false, nullptr, rectPreview, rectPreviewParentDef);
}

void FullscreenHandler::Switch(bool& state, bool fullScreen,
    const std::shared_ptr<engine::RenderTexture>* texture, const engine::Ref<engine::RectTransform>& rect,
    const engine::Ref<engine::RectTransform>& parent)
{
    if (fullScreen)
        engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
    else
        RestoreOrientation();
    // This refers to one of the two member flags and must be written before UpdateStep reads them
    // both.
    state = fullScreen;
    if (texture)
        ShowTexture(*texture);
    if (rect && parent)
        SetParent(*rect.get(), *parent.get());
    UpdateStep();
}

void FullscreenHandler::OnUpdate()
{
    if (!engine::Input::keyPressed(engine::Key::Escape))
        return;
    // Read both states first: the first click may change them.
    const bool content = _isFullScreen;
    const bool preview = _isFullScreenPreview;
    if (content) {
        if (auto* button = buttonFullscreenExit.get())
            button->Click();
    }
    if (preview) {
        if (auto* button = buttonFullscreenPreviewExit.get())
            button->Click();
    }
}

} // namespace podium
