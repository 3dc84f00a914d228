#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class MediaPlayer;

// Where players come from. The active back end installs a factory (the FFmpeg one on the desktop);
// without one, players are scripted fakes (FakeMediaPlayer), which is what headless runs use. The
// factory belongs to the live Engine and goes with it. Main thread only.
class Media {
public:
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>(const std::string& name)>;

    // The app makes two, "video" and "audio", and owns them. Never null on the main thread.
    static std::unique_ptr<MediaPlayer> CreatePlayer(const std::string& name);

    // Null goes back to the fakes.
    static void SetPlayerFactory(PlayerFactory factory);
    static bool hasPlayerFactory();
};

} // namespace engine
