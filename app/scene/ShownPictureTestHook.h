#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace podium {

// A test hook for measuring: after each frame is presented (the window's buffers swapped), it notes
// which picture the player's flat and 360-degree screens drew, and when one starts drawing a picture it
// did not draw the frame before, it appends a line to a file:
//   "shown <flat|360> frame <N> at <S> <W>x<H>"
// with S the seconds of the monotonic clock (CLOCK_MONOTONIC, as an outside driver reads it) right after
// the swap. Added to the main scene only when the environment variable below names a file; off otherwise.
// Main thread only.
class ShownPictureTestHook : public engine::Cloneable<ShownPictureTestHook> {
public:
    static constexpr const char* FileVariable = "PODIUM_TEST_HOOK_SHOWN_PICTURES";

    std::filesystem::path file;
    engine::Ref<engine::MeshRenderer> flatScreen;
    engine::Ref<engine::MeshRenderer> sphereScreen;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    // What one screen drew: the texture's identity and revision, or nothing.
    struct Drawn {
        const void* texture { nullptr };
        uint64_t revision { 0 };
        bool operator==(const Drawn&) const = default;
    };

    void AfterPresent();

    std::shared_ptr<std::ofstream> _out;
    std::array<Drawn, 2> _drawn {};
    engine::HookId _hook { 0 };
};

} // namespace podium
