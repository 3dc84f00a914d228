#pragma once

// The core's types, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class Component;
class Engine;
class Object;
class Routine;
class Scene;
class SceneObject;
class Transform;

} // namespace engine
