#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <string>

namespace podium {

// A window-test hook: a few times a second it writes every control the user can see (buttons and
// toggles with their control ids, tappable surfaces by their path, and the visible labels) with its rectangle
// in window pixels, origin top-left, to one JSON file, replaced atomically so a reader never sees half of it.
// An outside driver (synthetic mouse and key events) finds where to click from it; the app itself never reads
// it. Added to the main scene only when the environment variable below names a file. Main thread only.
class ControlsReport : public engine::Cloneable<ControlsReport> {
public:
    static constexpr const char* FileVariable = "PODIUM_CONTROLS_FILE";

    std::filesystem::path file;
    // Seconds of real time between two writes.
    float period { 0.2f };

    // The report of the last drawn frame as JSON text:
    //   {"frame": N, "screen": {"w", "h"}, "controls": [{"id", "kind" (button, toggle, surface), "path", "x",
    //   "y", "w", "h",
    //    "interactable", "hit", "on"?}], "texts": [{"text", "path", "x", "y", "w", "h"}],
    //    "fills": [{"path", "amount", "x", "y", "w", "h"}]}
    // "hit" tells whether a tap at the rectangle's centre reaches the control (nothing covers it).
    static std::string Describe();

protected:
    void OnUpdate() override;

private:
    double _nextWrite { 0.0 };
};

} // namespace podium
