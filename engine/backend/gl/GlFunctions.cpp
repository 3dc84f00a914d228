#include "engine/backend/gl/GlFunctions.h"

namespace engine::gl {

bool GlFunctions::Load(Lookup lookup, const char** missing)
{
#define PODIUM_GL_LOAD(type, name)                                                                           \
    name = reinterpret_cast<type>(lookup(#name));                                                            \
    if (!name) {                                                                                             \
        if (missing)                                                                                         \
            *missing = #name;                                                                                \
        return false;                                                                                        \
    }
    PODIUM_GL_FUNCTIONS(PODIUM_GL_LOAD)
#undef PODIUM_GL_LOAD
    return true;
}

} // namespace engine::gl
