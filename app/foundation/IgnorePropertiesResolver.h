#pragma once

#include "foundation/Json.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace podium {

// Leaves chosen keys out of written records: the content and playlist serialisers write, for example,
// a playlist without "content" and "info". The set applies to the members of records at every depth
// (a record passes its resolver on to the records it holds) and never to the keys of maps, which are
// data. Names are compared exactly and case-sensitively; reading is not affected.
class IgnorePropertiesResolver {
public:
    IgnorePropertiesResolver() = default;
    explicit IgnorePropertiesResolver(std::vector<std::string> propNamesToIgnore);
    IgnorePropertiesResolver(std::initializer_list<std::string_view> propNamesToIgnore);

    // False for a key in the set.
    bool ShouldSerialize(std::string_view key) const;

    struct TransparentHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };
    using KeySet = std::unordered_set<std::string, TransparentHash, std::equal_to<>>;
    const KeySet& ignoreProps() const { return _ignoreProps; }

private:
    KeySet _ignoreProps;
};

// Builds one record's JSON object member by member, leaving out the members its resolver ignores.
// A record that holds records passes resolver() on to theirs, so the set applies at every depth:
//
//     Json Playlist::ToJson(const IgnorePropertiesResolver* resolver) const
//     {
//         JsonRecordWriter record(resolver);
//         record.Add("id", id).Add("name", name);
//         if (record.Wants("content"))
//             record.Add("content", ContentToJson(record.resolver()));
//         return record.Take();
//     }
class JsonRecordWriter {
public:
    explicit JsonRecordWriter(const IgnorePropertiesResolver* resolver = nullptr)
        : _resolver(resolver)
    {
    }

    bool Wants(std::string_view key) const { return !_resolver || _resolver->ShouldSerialize(key); }

    // Adds key with ToJson(value) unless the resolver ignores it.
    template <typename T> JsonRecordWriter& Add(std::string_view key, const T& value)
    {
        if (Wants(key))
            _object[std::string(key)] = ToJson(value);
        return *this;
    }

    const IgnorePropertiesResolver* resolver() const { return _resolver; }
    Json& json() { return _object; }
    Json Take() { return std::move(_object); }

private:
    const IgnorePropertiesResolver* _resolver;
    Json _object = Json::object();
};

} // namespace podium
