#pragma once

// The AR components, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class ArCamera;
class ArPlane;
class ArPlanes;
class ArRayCaster;
class ArTracker;

} // namespace engine
