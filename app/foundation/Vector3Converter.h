#pragma once

#include "engine/math/Vector.h"
#include "foundation/Json.h"

namespace podium {

// A 3-vector in JSON as the array [x,y,z] of single-precision numbers (positions and rotations of the
// content model). Stateless; any thread.
class Vector3Converter {
public:
    // [x,y,z], each written through its shortest float text.
    static Json Write(const engine::Vec3& value);
    // An array of exactly three numbers gives that vector; null, any other length or any other kind of
    // value gives (0, 0, 0). An element that is not a number throws nlohmann::json::type_error.
    static engine::Vec3 Read(const Json& value);
};

} // namespace podium
