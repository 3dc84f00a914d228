/*
 * Ties a file record to the cache and to JSON. The cache path depends on the uri alone, so records
 * with equal uris share one path.
 */
#include "content/ContentFile.h"

#include "content/Cache.h"
#include "content/ModelJson.h"

namespace podium {

std::string ContentFile::cachePath() const
{
    return Cache::ContentFilePath(uri);
}

bool ContentFile::existsInCache() const
{
    return Cache::ContentFileExists(*this);
}

Json ContentFile::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    record.Add("uri", uri).Add("size", size);
    return record.Take();
}

} // namespace podium
