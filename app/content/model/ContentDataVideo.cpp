/*
 * Chooses the video rendition that fits the quality setting and lists the files that go with it.
 * playFile and the non-operator file list share platformVideoStream, so under an unchanged setting
 * the file played is among the files listed. The setting is read on each call, so a change takes
 * effect without rebuilding the record.
 */
#include "content/model/ContentDataVideo.h"

#include "content/model/ModelJson.h"
#include "foundation/Settings.h"

namespace podium {

Json VideoStream::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    record.Add("quality", EnumToJson(quality));
    AddRecordList(record, "files", files, resolver);
    return record.Take();
}

// The result points into `streams` and is valid only until that vector changes; it is null only
// when there are no streams.
const VideoStream* ContentDataVideo::platformVideoStream() const
{
    if (streams.empty())
        return nullptr;
    const VideoQuality limit = Settings::videoQuality;
    const VideoStream* best = nullptr;
    // ">=" keeps the last of equal qualities, as a stable ascending sort taken from the end would.
    for (const auto& stream : streams) {
        // With qualities valued 2, 5 and 3 and a limit of 4, `best` goes to 2, skips 5 and ends at
        // 3.
        if (stream.quality <= limit && (!best || stream.quality >= best->quality))
            best = &stream;
    }
    if (best)
        return best;
    // Every rendition is above the setting: play the lightest one rather than nothing.
    for (const auto& stream : streams) {
        // The strict comparison keeps the first of equal qualities, the opposite of the loop
        // above. Qualities 7 and 5 under a limit of 4 give 5.
        if (!best || stream.quality < best->quality)
            best = &stream;
    }
    return best;
}

ContentFile ContentDataVideo::playFile() const
{
    const VideoStream* stream = platformVideoStream();
    // A chosen stream without files yields an empty reference; no other stream is tried in its
    // place.
    if (!stream || stream->files.empty())
        return {};
    return stream->files.front();
}

std::vector<ContentFile> ContentDataVideo::Files() const
{
    // An operator's device needs every rendition, so its download sizes cover all streams, not
    // just the one it would play.
    if (Settings::isOperator)
        return AllFiles();
    // The thumbnail comes first even when it is empty, and is the sole entry when there are no
    // streams.
    std::vector<ContentFile> files { thumbnail };
    if (const VideoStream* stream = platformVideoStream())
        files.insert(files.end(), stream->files.begin(), stream->files.end());
    return files;
}

std::vector<ContentFile> ContentDataVideo::AllFiles() const
{
    std::vector<ContentFile> files { thumbnail };
    for (const auto& stream : streams)
        files.insert(files.end(), stream.files.begin(), stream.files.end());
    return files;
}

Json ContentDataVideo::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 7);
    AddMoved(record, "info", info.ToJson());
    AddRecordList(record, "streams", streams, resolver);
    record.Add("is_hls", isHls);
    AddMoved(record, "thumbnail", thumbnail.ToJson(resolver));
    record.Add("visual_mode", EnumToJson(visualMode)).Add("stereo_mode", EnumToJson(stereoMode));
    if (meta)
        record.Add("meta", *meta);
    return record.Take();
}

} // namespace podium
