#pragma once

// The physics types, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class Collider;
class Physics;
struct RayHit;

} // namespace engine
