/*
 * Looks up the scene's shared time multiplier, returned as a handle to keep.
 */
#include "toolkit/UiAnimationsFactor.h"

#include "engine/core/Scene.h"

namespace podium {

engine::Ref<UiAnimationsFactor> UiAnimationsFactor::Find()
{
    return engine::Ref<UiAnimationsFactor>(engine::FindFirst<UiAnimationsFactor>());
}

} // namespace podium
