#pragma once

// The player's parts, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace podium {

class ContentPlayer;
class ContentTransferDialog;
class FullscreenHandler;
class IModelView;
class ModelArManager;
class ModelManager;
class ModelPin;
class NativeImage;
class ScreenCameraRotator;
class StreamMediaPlayerAdapter;

} // namespace podium
