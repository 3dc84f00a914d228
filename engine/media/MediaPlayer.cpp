/*
 * Holds the rules that back ends share and leaves the playing to their Do methods. Open parses the
 * source, closes earlier media, makes a fresh session object and hands DoOpen a mailbox tied to
 * it. What the back end posts there runs later on the main thread, where events are emitted to the
 * subscribers. Close stops the back end and destroys the session, which cuts off posts still
 * queued.
 */
#include "engine/media/MediaPlayer.h"

#include "engine/core/Inbox.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/text/Ascii.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// Percent-decodes a file URL's path; nullopt for a broken escape or an encoded NUL.
std::optional<std::string> DecodePercent(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            result.push_back(text[index]);
            continue;
        }
        // Both digits must exist: "%41" passes with 2 < 3, while "%4" is refused with 2 >= 2.
        if (index + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigitValue(text[index + 1]);
        const int low = HexDigitValue(text[index + 2]);
        // ParseSource looks for a NUL before decoding, so "%00" has to be caught here; it would
        // cut the path short in system calls that take C strings.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own increment then steps past the
        // last digit.
        result.push_back(static_cast<char>(high * 16 + low));
        index += 2;
    }
    return result;
}

// The scheme of "scheme://...", lower-cased, or "" for a plain path.
std::string SchemeOf(const std::string& text)
{
    const size_t separator = text.find("://");
    if (separator == std::string::npos || separator == 0)
        return {};
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    for (size_t index = 1; index < separator; ++index) {
        const auto ch = static_cast<unsigned char>(text[index]);
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.')
            return {};
    }
    return ToLowerAscii(std::string_view(text).substr(0, separator));
}

std::optional<MediaSource> Refuse(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return std::nullopt;
}

} // namespace

const char* Name(StereoPacking packing)
{
    switch (packing) {
    case StereoPacking::None:
        return "None";
    case StereoPacking::TopBottom:
        return "TopBottom";
    case StereoPacking::LeftRight:
        return "LeftRight";
    }
    return "Unknown";
}

void MediaMailbox::Post(std::function<void()> action) const
{
    if (!_player || !action)
        return;
    Inbox::Post(_session, std::move(action));
}

void MediaMailbox::PostEvent(MediaEvent event, std::function<void()> applyFirst) const
{
    if (!_player)
        return;
    // The lambda takes the player and not this, as the mailbox may be a temporary that is gone
    // when the post runs.
    MediaPlayer* player = _player;
    // The session is alive whenever this runs, and the player owns the session.
    Inbox::Post(_session, [player, event, applyFirst = std::move(applyFirst)] {
        // Runs before the emit so that a listener asking the player for its duration, for example,
        // reads the value the event is about.
        if (applyFirst)
            applyFirst();
        player->_events.Emit(event);
    });
}

MediaPlayer::MediaPlayer(std::string name)
    : Object(std::move(name))
    , _videoTexture(Texture::Create(0, 0, TextureFormat::RGBA8))
{
}

// DoClose cannot reach the back end from here, because the derived part is already destroyed; a
// back end must stop its threads in its own destructor.
MediaPlayer::~MediaPlayer() = default;

std::optional<MediaSource> MediaPlayer::ParseSource(
    const std::string& pathOrUrl, std::string* reason, bool checkFile)
{
    if (pathOrUrl.empty())
        return Refuse(reason, "empty path");
    if (pathOrUrl.find('\0') != std::string::npos)
        return Refuse(reason, "path holds a NUL");
    const std::string scheme = SchemeOf(pathOrUrl);
    MediaSource source;
    if (scheme == "http" || scheme == "https") {
        if (pathOrUrl.size() <= scheme.size() + 3)
            return Refuse(reason, "URL without a host");
        source.kind = MediaSource::Kind::Url;
        source.location = pathOrUrl;
        return source;
    }
    // A plain path is used as written, percent signs included; only the file URL form is decoded.
    std::string path = pathOrUrl;
    if (scheme == "file") {
        std::string rest = pathOrUrl.substr(7);
        // Only this machine's files: "file:///path" or "file://localhost/path".
        if (EqualsIgnoringAsciiCase(std::string_view(rest).substr(0, 10), "localhost/"))
            rest = rest.substr(9);
        if (rest.empty() || rest[0] != '/')
            return Refuse(reason, "file URL naming another host");
        auto decoded = DecodePercent(rest);
        if (!decoded)
            return Refuse(reason, "file URL with a broken escape");
        path = *decoded;
    } else if (!scheme.empty()) {
        return Refuse(reason, "unsupported scheme");
    }
    std::error_code error;
    // With an error code the test returns false instead of throwing, so a path that cannot be
    // examined is refused too, as is a directory.
    if (checkFile && !std::filesystem::is_regular_file(path, error))
        return Refuse(reason, "no such file");
    source.kind = MediaSource::Kind::File;
    source.location = path;
    return source;
}

bool MediaPlayer::Open(const std::string& pathOrUrl, bool autoPlay)
{
    if (!CheckMainThread("MediaPlayer::Open"))
        return false;
    std::string reason;
    auto source = ParseSource(pathOrUrl, &reason, ChecksLocalFiles());
    if (!source) {
        // The text itself stays out of the log: URLs may carry access tokens.
        LogSink::Warning("[Media] " + name() + " refused to open media [" + reason + "]");
        return false;
    }
    // A back end may report itself closed while its session remains, and the posts of that session
    // must not reach the new media.
    if (isOpen() || _session)
        Close();
    // Must exist before DoOpen, which may post through the mailbox at once.
    _session = std::make_unique<Object>(name() + ".session");
    DoOpen(*source, autoPlay, MediaMailbox(Ref<Object>(*_session), this));
    return true;
}

void MediaPlayer::Close()
{
    if (!CheckMainThread("MediaPlayer::Close"))
        return;
    // The back end stops while its session is still there; destroying the session afterwards also
    // drops whatever was posted during DoClose.
    DoClose();
    _session.reset();
}

void MediaPlayer::Play()
{
    if (CheckMainThread("MediaPlayer::Play"))
        DoPlay();
}

void MediaPlayer::Pause()
{
    if (CheckMainThread("MediaPlayer::Pause"))
        DoPause();
}

void MediaPlayer::Stop()
{
    if (CheckMainThread("MediaPlayer::Stop"))
        DoStop();
}

void MediaPlayer::Seek(double seconds, SeekMode mode)
{
    if (!CheckMainThread("MediaPlayer::Seek"))
        return;
    if (!(seconds > 0.0)) // NaN too
        seconds = 0.0;
    // A duration of 0 means no known end, so a seek to 30 goes through unchanged; with a duration
    // of 20 it becomes 20.
    const double end = duration();
    if (end > 0.0 && seconds > end)
        seconds = end;
    DoSeek(seconds, mode);
}

void MediaPlayer::setVolume(float volume)
{
    if (!CheckMainThread("MediaPlayer::setVolume"))
        return;
    // The comparison is false for NaN, which therefore becomes 0; std::clamp would let it through.
    _volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    DoSetVolume(_volume);
}

void MediaPlayer::SetOverrideDecryptionKey(std::vector<uint8_t> key)
{
    if (!CheckMainThread("MediaPlayer::SetOverrideDecryptionKey"))
        return;
    _overrideKey = std::move(key);
    // The hook learns only the byte count; an empty key reports 0.
    OnOverrideKeySet(_overrideKey.size());
}

void MediaPlayer::SetStereoPackingHint(StereoPacking hint)
{
    if (!CheckMainThread("MediaPlayer::SetStereoPackingHint"))
        return;
    _stereoHint = hint;
    OnStereoHintSet(hint);
}

void MediaPlayer::SetupMaterial(Material& material, StereoPacking packing)
{
    switch (packing) {
    case StereoPacking::TopBottom:
        // Scaled and then offset, v from 0 to 1 covers 0.5 to 1, one half of the picture's height,
        // while u keeps its full width.
        material.setUvScale({ 1.0f, 0.5f });
        material.setUvOffset({ 0.0f, 0.5f });
        return;
    case StereoPacking::LeftRight:
        material.setUvScale({ 0.5f, 1.0f });
        material.setUvOffset({ 0.0f, 0.0f });
        return;
    case StereoPacking::None:
        break;
    }
    // Written out even for an unpacked picture, since the material may still carry the half-size
    // values of an earlier one.
    material.setUvScale({ 1.0f, 1.0f });
    material.setUvOffset({ 0.0f, 0.0f });
}

} // namespace engine
