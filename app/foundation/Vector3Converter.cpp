/*
 * Converts between a vector and a three-element JSON array; the shape test in Read comes before
 * indexing, so short arrays are never indexed.
 */
#include "foundation/Vector3Converter.h"

namespace podium {

Json Vector3Converter::Write(const engine::Vec3& value)
{
    return Json::array({ JsonFloat(value.x), JsonFloat(value.y), JsonFloat(value.z) });
}

engine::Vec3 Vector3Converter::Read(const Json& value)
{
    if (!value.is_array() || value.size() != 3)
        return engine::Vec3::Zero();
    return { value[0].get<float>(), value[1].get<float>(), value[2].get<float>() };
}

} // namespace podium
