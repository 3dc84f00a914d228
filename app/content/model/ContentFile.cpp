/*
 * Resolves a catalogue file through the installed CacheResolver and writes its record. The
 * resolver is asked anew on each call; without one the path is "" and the file counts as not
 * cached.
 */
#include "content/model/ContentFile.h"

#include "content/model/CacheResolver.h"
#include "content/model/ModelJson.h"

namespace podium {

std::string ContentFile::cachePath() const
{
    CacheResolver* cache = CacheResolver::current();
    return cache ? cache->ContentFilePath(uri) : std::string();
}

bool ContentFile::existsInCache() const
{
    CacheResolver* cache = CacheResolver::current();
    return cache && cache->ContentFileExists(*this);
}

Json ContentFile::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    record.Add("uri", uri).Add("size", size);
    return record.Take();
}

} // namespace podium
