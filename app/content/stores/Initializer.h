#pragma once

#include "engine/core/Component.h"

namespace podium {

// The scene's first component: it prepares the app before any screen or store starts (frame rate,
// screen kept on, log level, cache directories) and, when its scene ends, aborts every request still
// pending at the content server without their completions. Main thread only.
class Initializer : public engine::Cloneable<Initializer> {
public:
    static constexpr int32_t TargetFrameRate = 60;

    int32_t ExecutionOrder() const override { return -1; }
    std::string TypeName() const override { return "Initializer"; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace podium
