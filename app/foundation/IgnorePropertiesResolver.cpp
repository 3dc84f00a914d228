/*
 * Both constructors fill one hash set, so repeated names collapse into one entry, and
 * ShouldSerialize looks a key up in it without building a std::string.
 */
#include "foundation/IgnorePropertiesResolver.h"

namespace podium {

IgnorePropertiesResolver::IgnorePropertiesResolver(std::vector<std::string> propNamesToIgnore)
{
    for (auto& name : propNamesToIgnore)
        _ignoreProps.insert(std::move(name));
}

IgnorePropertiesResolver::IgnorePropertiesResolver(std::initializer_list<std::string_view> propNamesToIgnore)
{
    for (auto name : propNamesToIgnore)
        _ignoreProps.emplace(name);
}

bool IgnorePropertiesResolver::ShouldSerialize(std::string_view key) const
{
    return _ignoreProps.find(key) == _ignoreProps.end();
}

} // namespace podium
