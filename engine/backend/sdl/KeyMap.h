#pragma once

#include "engine/input/Key.h"

#include <SDL2/SDL_scancode.h>

namespace engine::sdl {

// The engine key for a physical key (US layout meaning); Key::Unknown for keys the engine does not name.
Key KeyFromScancode(SDL_Scancode scancode);

} // namespace engine::sdl
