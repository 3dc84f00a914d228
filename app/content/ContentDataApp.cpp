/*
 * Writes an app item as a JSON record holding its bundle id.
 */
#include "content/ContentDataApp.h"

namespace podium {

Json ContentDataApp::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    record.Add("bundle_id", bundleId);
    return record.Take();
}

} // namespace podium
