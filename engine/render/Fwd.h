#pragma once

// The renderer's components and resources, declared for headers that only point to them or take them by
// reference; their own headers define them.

namespace engine {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class RenderTexture;
class ShadowProjector;
class SkinnedRenderer;
class Texture;

} // namespace engine
