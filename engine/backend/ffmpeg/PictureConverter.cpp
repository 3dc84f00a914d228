/*
 * Converts decoded pictures to RGBA on a thread of its own, so that decoding can go on meanwhile.
 * Submit queues a picture and blocks when enough are waiting; Main takes them in order, converts
 * each into storage from one hook and hands it to another. Drain waits until all of them are
 * through. One lock and one condition variable serve both sides, and either the caller's stop or
 * the converter's own ends a wait.
 */
#include "engine/backend/ffmpeg/PictureConverter.h"

#include "engine/core/ExceptionText.h"

extern "C" {
#include <libavutil/frame.h>

#include <libswscale/swscale.h>
}

#include <algorithm>

namespace engine::ffmpeg {

// At least one picture may wait: with a limit of 0, Submit would never find room.
PictureConverter::PictureConverter(Hooks hooks, size_t ahead)
    : _hooks(std::move(hooks))
    , _ahead(std::max<size_t>(ahead, 1))
{
    _thread = std::jthread([this](std::stop_token stop) { Main(stop); });
}

PictureConverter::~PictureConverter()
{
    _thread.request_stop();
    {
        // A Submit or a Drain between its look at the stop and its wait sees the notice.
        const std::lock_guard guard(_lock);
    }
    _changed.notify_all();
    _thread.join();
    // Main leaves its loop without emptying the queue, so the pictures left are freed here. After
    // the join no lock is needed.
    for (Waiting& waiting : _waiting)
        av_frame_free(&waiting.picture);
    sws_freeContext(_scaler);
}

// Takes over the picture's buffers and leaves the caller's frame blank on every path, even when it
// throws. False means a stop came and the picture was dropped. The one being converted is not
// counted, so with a limit of 2 three can be in flight.
bool PictureConverter::Submit(AVFrame& picture, int serial, std::stop_token stop)
{
    AVFrame* taken = av_frame_alloc();
    if (!taken) {
        av_frame_unref(&picture);
        throw std::bad_alloc();
    }
    av_frame_move_ref(taken, &picture);
    const std::stop_token own = _thread.get_stop_token();
    std::unique_lock lock(_lock);
    // Either stop ends the wait: the caller's through the wait itself, the converter's through a notify.
    _changed.wait(lock, stop, [&] { return _waiting.size() < _ahead || own.stop_requested(); });
    if (stop.stop_requested() || own.stop_requested()) {
        lock.unlock();
        av_frame_free(&taken);
        return false;
    }
    _waiting.push_back({ taken, serial });
    _changed.notify_all();
    return true;
}

// True only if everything submitted has been dealt with. _converting is checked as well because a
// picture leaves the queue before its conversion starts.
bool PictureConverter::Drain(std::stop_token stop)
{
    const std::stop_token own = _thread.get_stop_token();
    std::unique_lock lock(_lock);
    return _changed.wait(lock, stop, [&] {
        return (_waiting.empty() && !_converting) || own.stop_requested();
    }) && !own.stop_requested();
}

void PictureConverter::Main(std::stop_token stop)
{
    while (true) {
        Waiting next;
        {
            std::unique_lock lock(_lock);
            _changed.wait(lock, stop, [&] { return !_waiting.empty(); });
            if (stop.stop_requested())
                break; // what still waits is dropped
            next = _waiting.front();
            _waiting.pop_front();
            // Set under the same lock as the pop, so Drain cannot see an empty queue and an idle
            // converter in between.
            _converting = true;
        }
        _changed.notify_all(); // room for one more
        VideoFrame converted;
        converted.width = next.picture->width;
        converted.height = next.picture->height;
        converted.serial = next.serial;
        // The hooks run without the lock, so Submit can queue more while a delivery waits.
        try {
            converted.pixels = _hooks.storage();
            const bool ok = Convert(*next.picture, _scaler, converted.pixels);
            // Gives the decoder's buffers back before the delivery. The pointer is null
            // afterwards, so the second free in the handler does nothing if the delivery throws.
            av_frame_free(&next.picture);
            if (ok)
                _hooks.deliver(std::move(converted), stop);
            else
                _hooks.failed(true, "no conversion from this picture format");
        } catch (...) {
            av_frame_free(&next.picture);
            _hooks.failed(false, ExceptionText()); // out of memory for a picture
        }
        {
            const std::lock_guard guard(_lock);
            _converting = false;
        }
        _changed.notify_all();
    }
    {
        const std::lock_guard guard(_lock);
    }
    // Wake a Submit or a Drain waiting for room or for the end.
    _changed.notify_all();
}

bool PictureConverter::Convert(const AVFrame& picture, SwsContext*& scaler, std::vector<uint8_t>& pixels)
{
    const int width = picture.width;
    const int height = picture.height;
    if (width <= 0 || height <= 0)
        return false;
    // Reuses the scaler while size and format stay the same and replaces it when they change,
    // hence the reference parameter.
    scaler = sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(picture.format), width,
        height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return false;
    const int stride = width * 4;
    // Recycled storage that is large enough is not allocated again. A 1920x1080 picture has a
    // stride of 7680 and takes 8294400 bytes; writing starts at byte 8286720, the last row, and
    // steps back 7680 per row.
    pixels.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    // Rows go bottom first, as the engine's textures store them.
    uint8_t* destination[4] = { pixels.data() + static_cast<size_t>(height - 1) * static_cast<size_t>(stride),
        nullptr, nullptr, nullptr };
    const int destinationStride[4] = { -stride, 0, 0, 0 };
    return sws_scale(scaler, picture.data, picture.linesize, 0, height, destination, destinationStride)
        == height;
}

} // namespace engine::ffmpeg
