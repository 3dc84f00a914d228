#pragma once

#include "engine/core/Fwd.h"
#include "engine/math/Vector.h"
#include "link/LinkPorts.h"

#include <cstdint>
#include <string>

namespace podium {

// The app's main scene, built in code: the start-up component, the frame-delayed calls, the
// presenter's end of the link, usage accounting, and the root canvas with the scene's event system and
// the message box. Screens join it as they are built. Main thread only.
class MainScene {
public:
    static constexpr const char* Name = "Main";
    // The canvas size the screens are laid out for: a phone's portrait screen.
    static constexpr engine::Vec2 ReferenceSize { 540.0f, 960.0f };

    // Where the presenter's link listens and announces itself. The window app keeps the defaults; the
    // headless presenter demo and its test choose their own ports.
    struct LinkSettings {
        int32_t port { LinkPorts::Message };
        int32_t announcePort { LinkPorts::Announcement };
        bool announce { true };
        std::string bindAddress { "0.0.0.0" };
    };

    static void Build(engine::Scene& scene, const LinkSettings& link);
    static void Build(engine::Scene& scene) { Build(scene, LinkSettings {}); }
};

} // namespace podium
