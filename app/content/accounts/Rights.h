#pragma once

#include <cstdint>

namespace podium {

// The right bits of users and groups.
struct Rights {
    static constexpr int32_t VIEW_CONTENT = 1;
    static constexpr int32_t EDIT_CONTENT = 2;
    static constexpr int32_t VIEW_PLAYLISTS = 4;
    static constexpr int32_t EDIT_PLAYLISTS = 8;
    static constexpr int32_t EDIT_USERS = 16;
};

} // namespace podium
