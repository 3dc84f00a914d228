#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace podium {

// Shows the app's version from the build, after a prefix. Main thread only.
class Version : public engine::Cloneable<Version> {
public:
    engine::Ref<engine::Text> version;
    std::string prefix { "Версия: " };

    void RemapRefs(engine::RefRemap& remap) override { remap(version); }

protected:
    void OnStart() override;
};

} // namespace podium
