#pragma once

#include "engine/core/FrameLoop.h"
#include "engine/media/MediaPlayer.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

// The scripted player of headless runs and tests: it decodes nothing, records every call and
// reports only what the test tells it to, through the same phase-0 road as a real back end.
//
// Scripting: after Open, EmitMetadata(duration) makes it playable (and, with autoPlay, playing);
// EmitFirstFrame(w, h) shows a picture of that size (a later one of another size reports
// ResolutionChanged); SetTime(t) moves the position; Finish() plays to the end; Fail(code) reports an
// error. State changes at once; the events arrive at phase 0 of the next frame. With an auto script the
// fake plays media by itself: on the frame after Open, metadata, the start (autoPlay), the first frame,
// then the position follows the frame time while playing, up to Finished.
// Main thread only. Every live fake can be found by name (Find), so tests reach the players the app made.
class FakeMediaPlayer : public MediaPlayer {
public:
    struct AutoScript {
        double duration { 10.0 };
        // 0 x 0: audio only (no FirstFrameReady).
        int32_t width { 1280 };
        int32_t height { 720 };
        // An Error with this code instead of the metadata.
        MediaErrorCode failWith { MediaErrorCode::None };
    };

    explicit FakeMediaPlayer(std::string name);
    ~FakeMediaPlayer() override;

    // The most recently made live fake of that name, or null. Valid while its owner keeps it.
    static FakeMediaPlayer* Find(const std::string& name);
    static std::vector<FakeMediaPlayer*> All();

    // Every call, in order, as text: "Open(a.mp4, autoPlay=true)", "Play()", "Seek(2.5)", "Close()",
    // "setVolume(0.5)", "SetOverrideDecryptionKey(16 bytes)" (never the key),
    // "SetStereoPackingHint(TopBottom)".
    const std::vector<std::string>& calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }
    // What the last accepted Open got.
    const MediaSource& lastSource() const { return _source; }
    bool lastAutoPlay() const { return _autoPlay; }
    // The key in force at the last accepted Open (tests check that it reached the player).
    const std::vector<uint8_t>& keyAtLastOpen() const { return _keyAtOpen; }

    void SetAutoScript(std::optional<AutoScript> script) { _autoScript = std::move(script); }
    // Off: Open accepts paths whether or not a file exists there (for tests of code that only names files).
    void setChecksFiles(bool checks) { _checksFiles = checks; }

    void EmitMetadata(double duration);
    void EmitFirstFrame(int32_t width, int32_t height);
    void SetTime(double seconds);
    void Finish();
    void Fail(MediaErrorCode code);
    // Sets the packing the media declares itself (nullopt: none, the hint applies).
    void SetMediaStereoPacking(std::optional<StereoPacking> packing) { _mediaPacking = packing; }

    double currentTime() const override { return _time; }
    double duration() const override { return _duration; }
    int32_t videoWidth() const override { return _width; }
    int32_t videoHeight() const override { return _height; }
    bool isPlaying() const override { return _playing; }
    bool canPlay() const override { return _open && _metadata && !_failed; }
    bool isOpen() const override { return _open; }
    StereoPacking stereoPacking() const override;

protected:
    void DoOpen(const MediaSource& source, bool autoPlay, MediaMailbox mailbox) override;
    void DoClose() override;
    void DoPlay() override;
    void DoPause() override;
    void DoStop() override;
    void DoSeek(double seconds, SeekMode mode) override;
    void DoSetVolume(float volume) override;
    void OnOverrideKeySet(size_t keyBytes) override;
    void OnStereoHintSet(StereoPacking hint) override;
    bool ChecksLocalFiles() const override { return _checksFiles; }

private:
    void Reset();
    void Emit(MediaEventType type, MediaErrorCode code = MediaErrorCode::None);
    void StartPlaying();
    void PostAutoScript();
    void AdvanceAutoTime();

    std::vector<std::string> _calls;
    MediaMailbox _mailbox;
    MediaSource _source;
    std::vector<uint8_t> _keyAtOpen;
    std::optional<AutoScript> _autoScript;
    std::optional<StereoPacking> _mediaPacking;
    HookId _timeHook { 0 };
    bool _checksFiles { true };
    bool _autoPlay { false };
    bool _open { false };
    bool _metadata { false };
    bool _failed { false };
    bool _playing { false };
    bool _started { false };
    bool _finished { false };
    bool _hasFrame { false };
    double _time { 0.0 };
    double _duration { 0.0 };
    int32_t _width { 0 };
    int32_t _height { 0 };
};

} // namespace engine
