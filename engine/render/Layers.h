#pragma once

#include <cstdint>

namespace engine {

// Every SceneObject has a layer 0..31; cameras and ray casts pick the layers they see with a bit mask.
namespace Layers {
constexpr int32_t Default = 0;
constexpr int32_t IgnoreRaycast = 2;
constexpr int32_t UI = 5;
constexpr int32_t Count = 32;
} // namespace Layers

constexpr uint32_t AllLayers = 0xFFFFFFFFu;

// The mask bit of a layer; 0 for a layer outside 0..31.
constexpr uint32_t LayerBit(int32_t layer)
{
    return layer >= 0 && layer < Layers::Count ? (1u << static_cast<uint32_t>(layer)) : 0u;
}

constexpr bool InLayerMask(uint32_t mask, int32_t layer)
{
    return (mask & LayerBit(layer)) != 0;
}

} // namespace engine
