#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace podium {

// What the playlists screen filters by: a text the name must contain, an exact author ("" for any) and
// tags that must all be carried.
class ContentFilterData {
public:
    ContentFilterData() { Clear(); }

    std::string name;
    std::string author;
    std::vector<int32_t> tags;

    void Clear()
    {
        name.clear();
        author.clear();
        tags = {};
    }
};

} // namespace podium
