#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Material;
class MediaPlayer;
class Texture;

enum class SeekMode : int32_t {
    Fast, // the keyframe at or before the target
};

// How the two eyes share a stereo picture.
enum class StereoPacking : int32_t {
    None,
    TopBottom,
    LeftRight,
};

const char* Name(StereoPacking packing);

// What Open accepted: a local file (a plain path, or a file:// URL turned into one) or an http(s) URL.
struct MediaSource {
    enum class Kind : int32_t {
        File,
        Url,
    };
    Kind kind { Kind::File };
    // The file's path, or the URL as given.
    std::string location;
};

// The road from a player's threads to the main thread. Posts run at phase 0 of the next frame, in post
// order, and only while the media that was open when the mailbox was handed out is still open: Close
// (or the next Open) silently drops whatever is still queued. Copy it anywhere; post from any thread.
class MediaMailbox {
public:
    MediaMailbox() = default;

    void Post(std::function<void()> action) const;
    // Runs applyFirst (state the event reports, such as the duration) and then tells the listeners.
    void PostEvent(MediaEvent event, std::function<void()> applyFirst = {}) const;

private:
    friend class MediaPlayer;
    MediaMailbox(Ref<Object> session, MediaPlayer* player)
        : _session(std::move(session))
        , _player(player)
    {
    }

    Ref<Object> _session;
    MediaPlayer* _player { nullptr };
};

// One video or audio player. Main thread only: every operation off it logs an Error and does nothing.
// Owned by whoever made it (Media::CreatePlayer); the back end's threads stop in Close and in the
// destructor. Events reach subscribers at phase 0 of the frame after they happened, never inside a call.
class MediaPlayer : public Object {
public:
    explicit MediaPlayer(std::string name);
    ~MediaPlayer() override;
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Refuses (false) an empty text, a scheme other than a plain path, file://, http:// or https://, and
    // a local file that does not exist; a refusal leaves the current media alone. Otherwise the current
    // media is closed, the new one opens in the background and this returns true; failures come later as
    // an Error event.
    bool Open(const std::string& pathOrUrl, bool autoPlay);
    // Stops the back end's threads before returning; nothing more arrives for the closed media.
    void Close();
    void Play();
    void Pause();
    // Pauses and rewinds to 0 without an event.
    void Stop();
    // Clamped to [0, duration]; currentTime() reads the target until a frame after it is shown.
    void Seek(double seconds, SeekMode mode = SeekMode::Fast);

    virtual double currentTime() const = 0;
    virtual double duration() const = 0;
    virtual int32_t videoWidth() const = 0;
    virtual int32_t videoHeight() const = 0;
    virtual bool isPlaying() const = 0;
    // Metadata ready and no error.
    virtual bool canPlay() const = 0;
    virtual bool isOpen() const = 0;
    float volume() const { return _volume; }
    // Clamped to [0, 1].
    void setVolume(float volume);

    // The content key for encrypted media (16 bytes for CENC), used from the next Open on until it is
    // replaced; an empty key clears it. Never logged.
    void SetOverrideDecryptionKey(std::vector<uint8_t> key);

    // The packing assumed when the media carries no stereo metadata of its own.
    void SetStereoPackingHint(StereoPacking hint);
    StereoPacking stereoPackingHint() const { return _stereoHint; }
    // The media's own packing when it declares one, else the hint.
    virtual StereoPacking stereoPacking() const { return _stereoHint; }
    // Sets the material's UV scale and offset so it shows the left eye of the current packing.
    void SetupMaterial(Material& material) const { SetupMaterial(material, stereoPacking()); }
    // The same for a given packing (a still picture laid out like a stereo video).
    static void SetupMaterial(Material& material, StereoPacking packing);

    // The picture, updated in place (the same texture for the player's whole life); 0 x 0 until the
    // first frame.
    const std::shared_ptr<Texture>& videoTexture() const { return _videoTexture; }

    Event<const MediaEvent&>& events() { return _events; }
    SubscriptionId Subscribe(const Object& owner, std::function<void(const MediaEvent&)> listener)
    {
        return _events.Subscribe(owner, std::move(listener));
    }
    void Unsubscribe(SubscriptionId id) { _events.Unsubscribe(id); }

    // The refusal rules of Open: the accepted source, or nullopt with the reason in `reason`.
    // checkFile false accepts a local path whether or not a file is there.
    static std::optional<MediaSource> ParseSource(
        const std::string& pathOrUrl, std::string* reason = nullptr, bool checkFile = true);

protected:
    // Back-end work behind the public operations; the thread check, the refusal rules and the closing
    // of earlier media are done. DoOpen gets the mailbox of the new media.
    virtual void DoOpen(const MediaSource& source, bool autoPlay, MediaMailbox mailbox) = 0;
    virtual void DoClose() = 0;
    virtual void DoPlay() = 0;
    virtual void DoPause() = 0;
    virtual void DoStop() = 0;
    virtual void DoSeek(double seconds, SeekMode mode) = 0;
    virtual void DoSetVolume(float volume) { (void)volume; }
    // Called when the key or the hint changes (the fake records them).
    virtual void OnOverrideKeySet(size_t keyBytes) { (void)keyBytes; }
    virtual void OnStereoHintSet(StereoPacking hint) { (void)hint; }

    const std::vector<uint8_t>& overrideDecryptionKey() const { return _overrideKey; }
    // Whether Open refuses local paths with no file behind them (the fake can be told not to).
    virtual bool ChecksLocalFiles() const { return true; }

private:
    friend class MediaMailbox;

    // Identifies the open media: queued posts of earlier media find it dead and are dropped.
    std::unique_ptr<Object> _session;
    Event<const MediaEvent&> _events;
    std::shared_ptr<Texture> _videoTexture;
    std::vector<uint8_t> _overrideKey;
    StereoPacking _stereoHint { StereoPacking::None };
    float _volume { 1.0f };
};

} // namespace engine
