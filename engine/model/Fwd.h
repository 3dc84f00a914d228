#pragma once

// The model types, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class AnimationPlayer;
class ModelBuilder;
class ModelImporter;
struct ModelData;

} // namespace engine
