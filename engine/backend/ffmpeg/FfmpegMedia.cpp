/*
 * Makes FFmpeg serve the engine's media calls: it routes the library's log to LogSink, registers
 * the closing of players as a shutdown hook, installs the player factory and gives Audio the
 * shared SDL device if one exists. Off the main thread it does none of this.
 */
#include "engine/backend/ffmpeg/FfmpegMedia.h"

#include "engine/backend/ffmpeg/FfmpegMediaPlayer.h"
#include "engine/backend/ffmpeg/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/media/Audio.h"
#include "engine/media/Media.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <string>

namespace engine::ffmpeg {

namespace {

// FFmpeg reports from its own threads; LogSink takes lines from any thread.
void RelayFfmpegLog(void* context, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels rise with verbosity, so errors and worse pass while warnings and chatter are
    // dropped.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof(line), &prefix);
    std::string text(line);
    // FFmpeg ends its lines with a newline, which is stripped here.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        LogSink::Warning("[FFmpeg] " + text);
}

} // namespace

void InstallMediaBackend()
{
    if (!CheckMainThread("ffmpeg::InstallMediaBackend"))
        return;
    av_log_set_callback(&RelayFfmpegLog);
    if (auto* engine = Engine::instance())
        engine->AddShutdownHook([] { FfmpegMediaPlayer::CloseAll(); });
    Media::SetPlayerFactory(
        [](const std::string& name) { return std::make_unique<FfmpegMediaPlayer>(name); });
    if (auto device = SdlAudioDevice::Shared())
        Audio::SetMixer(device);
}

} // namespace engine::ffmpeg
