#pragma once

#include <cstdint>

namespace podium {

// The ports of the presenter-viewer link when a scene sets none.
struct LinkPorts {
    // The presenter's TCP message server, to which viewers connect.
    static constexpr int32_t Message = 5432;
    // The UDP port of the presenter's announcements.
    static constexpr int32_t Announcement = 4321;
};

} // namespace podium
