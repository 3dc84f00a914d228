#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/math/Vector.h"
#include "engine/ui/Ui.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

enum class PointerAction : int32_t {
    Down,
    Move,
    Up,
};

// The engine as tests drive it: a fake clock moved one fixed frame time (1/60 s unless set) per frame,
// a 1080 x 1920 screen (settable), a temporary data directory removed at the end, a capturing log sink,
// and input queued for the next phase 0. It is the process's only Engine while it lives; construct it
// on the test's thread, which becomes the main thread.
class HeadlessApp {
public:
    struct Options {
        EngineConfig config {};
        float frameTime { 1.0f / 60.0f };
        int32_t screenWidth { 1080 };
        int32_t screenHeight { 1920 };
        // Log lines also go to stderr (they are captured either way); PODIUM_TEST_LOG=1 turns it on too.
        bool logToStderr { false };
    };

    HeadlessApp();
    explicit HeadlessApp(Options options);
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    Engine& engine() { return *_engine; }
    FakeClock& clock() { return *_clock; }
    testsupport::LogCapture& log() { return _log; }
    const std::filesystem::path& dataDir() const { return _dataDir.path(); }
    float frameTime() const { return _frameTime; }
    void setFrameTime(float seconds) { _frameTime = seconds; }

    // Runs the builder and the creation pass now; starts come in the first frame.
    void LoadScene(const std::string& registeredName);
    void LoadScene(Scene::Builder builder, std::string name = "test");

    void StepFrame();
    void RunFrames(int32_t frames);
    // ceil(seconds / frameTime) frames.
    void RunFor(double seconds);
    // Steps until pred holds (checked before each frame); at maxFrames the test fails and this
    // returns false. For what the frames themselves bring about.
    bool RunUntil(const std::function<bool()>& pred, int32_t maxFrames);
    // Steps until pred holds, yielding between frames, bounded by real time: for what other threads
    // bring about while the frames run. When it gives up the test fails naming `what`.
    bool PumpUntil(std::string_view what, const std::function<bool()>& pred,
        std::chrono::milliseconds bound = testsupport::WaitBound);
    // The frames stepped so far; the reference stays valid while the app lives.
    const int32_t& frameCount() const { return _frameCount; }

    // The window is hidden: OnAppPause(true) at once; frames stepped meanwhile move real time only.
    void Pause();
    void Resume();
    void SetScreenSize(int32_t width, int32_t height);

    // The UI layer as a test looks at it: ui().Raycast(pos) lists the hit-testable graphics under a
    // screen point, topmost first; drawList() is what the last frame's render phase would have drawn.
    class UiProbe {
    public:
        std::vector<UiHit> Raycast(Vec2 screenPosition) const { return Ui::Raycast(screenPosition); }
    };
    UiProbe ui() const { return {}; }
    const std::vector<UiDrawItem>& drawList() const { return Ui::drawList(); }

    // Input for the next phase 0, in screen pixels with the origin bottom-left. Pointer id -1 is the
    // left mouse button; any other id is that finger.
    void InjectPointer(PointerAction action, Vec2 position, int32_t id = -1);
    // Press in the next frame, release in the frame after.
    void InjectTap(Vec2 position);
    void InjectTouch(int32_t fingerId, TouchPhase phase, Vec2 position);
    void InjectKey(Key key, ButtonAction action);
    void InjectText(std::string_view utf8);
    // Wheel steps; positive is away from the user.
    void InjectWheel(float steps);

private:
    testsupport::LogCapture _log { testsupport::LogCapture::Stderr::Keep };
    bool _stderrWas;
    float _frameTime;
    int32_t _frameCount { 0 };
    testsupport::TempDir _dataDir;
    std::shared_ptr<FakeClock> _clock;
    std::unique_ptr<Engine> _engine;
    // Input to queue once the next frame has run (the release of a tap).
    std::vector<std::function<void()>> _afterNextFrame;
};

} // namespace engine::testing
