#pragma once

// The UI shortcuts are members of Tweens (FadeAlpha, AnchorPos, SizeDelta, ColorTo, GraphicAlpha);
// their definitions live beside the UI layer in UiTweens.cpp.
#include "engine/tween/Tweens.h"
