#pragma once

// The tween types, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class TweenBuilder;
class Tweens;
struct TweenHandle;

} // namespace engine
