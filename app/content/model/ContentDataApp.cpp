/*
 * Writes a one-key record, adding its optional text without the null test that audio applies to
 * `meta`.
 */
#include "content/model/ContentDataApp.h"

#include "content/model/ModelJson.h"

namespace podium {

Json ContentDataApp::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 1);
    record.Add("bundle_id", bundleId);
    return record.Take();
}

} // namespace podium
