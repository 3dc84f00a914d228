#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <memory>

namespace podium {

// Shows the content camera's picture in the window or full screen, and the preview panel likewise. The
// camera renders into one of two off-screen pictures sized once from the screen: a 2:1 one for the
// window and a landscape one for full screen. Entering turns the device to landscape, leaving restores
// its orientation; while a full-screen state lasts, the back key leaves it through its exit button.
// Main thread only.
class FullscreenHandler : public SmartBehaviour {
public:
    // --- Scene references.
    engine::Ref<engine::RectTransform> rectRoot;
    engine::Ref<engine::RectTransform> rectScreen;
    engine::Ref<engine::RectTransform> rectParentDef;
    engine::Ref<engine::RectTransform> rectParentFullScreen;
    engine::Ref<engine::RectTransform> rectPreview;
    engine::Ref<engine::RectTransform> rectPreviewParentDef;
    engine::Ref<engine::RectTransform> rectPreviewParentFullScreen;
    engine::Ref<engine::RawImage> imageScreen;
    engine::Ref<engine::Camera> cameraScreens;
    engine::Ref<UiButton> buttonFullscreenEnter;
    engine::Ref<UiButton> buttonFullscreenExit;
    engine::Ref<UiButton> buttonFullscreenPreviewEnter;
    engine::Ref<UiButton> buttonFullscreenPreviewExit;

    bool isFullScreen() const { return _isFullScreen; }
    void setIsFullScreen(bool value) { _isFullScreen = value; }
    bool isFullScreenPreview() const { return _isFullScreenPreview; }
    void setIsFullScreenPreview(bool value) { _isFullScreenPreview = value; }

    void Enter();
    void Exit();
    void EnterPreview();
    void ExitPreview();
    static void SetParent(engine::RectTransform& child, engine::RectTransform& parent);
    // The device's auto-rotation setting; off when it cannot be read.
    static bool DeviceAutoRotationIsOn();

    const std::shared_ptr<engine::RenderTexture>& windowTexture() const { return _rtWindow; }
    const std::shared_ptr<engine::RenderTexture>& fullScreenTexture() const { return _rtFullScreen; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Turns one full-screen state on or off: the device's orientation, the state, the picture shown
    // (when given) and the parent its panel hangs under.
    void Switch(bool& state, bool fullScreen, const std::shared_ptr<engine::RenderTexture>* texture,
        const engine::Ref<engine::RectTransform>& rect, const engine::Ref<engine::RectTransform>& parent);
    void ShowTexture(const std::shared_ptr<engine::RenderTexture>& texture);
    void RestoreOrientation() const;
    // The back-key check runs while either full-screen state lasts.
    void UpdateStep() { setEnabled(_isFullScreen || _isFullScreenPreview); }

    bool _isFullScreen { false };
    bool _isFullScreenPreview { false };
    std::shared_ptr<engine::RenderTexture> _rtWindow;
    std::shared_ptr<engine::RenderTexture> _rtFullScreen;
    bool _deviceAutoRotationIsOn { false };
};

} // namespace podium
