#pragma once

#include "engine/core/Ref.h"
#include "foundation/SmartBehaviour.h"
#include "link/LinkPorts.h"

#include <cstdint>

namespace podium {

// What the presenter's and the viewer's scene components of the link declare alike: the ports the
// scene sets and the one instance the app reaches them through, from the component's creation to its
// destruction. Main thread only.
template <typename Self> class LinkEnd : public SmartBehaviour {
public:
    // Scene settings, read when the component is created.
    int32_t port { LinkPorts::Message };
    int32_t ipBroadcasterPort { LinkPorts::Announcement };

    static inline engine::Ref<Self> Instance;

    LinkEnd() = default;
    LinkEnd(const LinkEnd&) = delete;
    LinkEnd& operator=(const LinkEnd&) = delete;

protected:
    void BecomeInstance() { Instance = engine::Ref<Self>(static_cast<Self&>(*this)); }
    // Only while this component is still the one reached.
    void StopBeingInstance()
    {
        if (Instance.get() == this)
            Instance = {};
    }
};

} // namespace podium
