#pragma once

// Private to the FFmpeg back end: decoded pictures to the engine's RGBA8 layout, beside the decoding.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace engine::ffmpeg {

// A decoded picture for the main thread (RGBA8, rows bottom first, tightly packed).
struct VideoFrame {
    std::vector<uint8_t> pixels;
    int32_t width { 0 };
    int32_t height { 0 };
    int serial { 0 };
};

// Converts decoded pictures to RGBA8 on a thread of its own, one at a time and in the order they were
// given, so the decoder goes on with the next pictures meanwhile. The pictures' buffers are referenced,
// not copied; at most `ahead` wait for their turn (Submit waits for room).
class PictureConverter {
public:
    struct Hooks {
        // Storage for the next picture (any size; it is resized): a recycled one, or an empty vector.
        std::function<std::vector<uint8_t>()> storage;
        // A converted picture, in submission order. May wait; `stop` says the converter is stopping.
        std::function<void(VideoFrame picture, std::stop_token stop)> deliver;
        // A picture that could not be converted (it is dropped): `unsupported` for a format with no
        // conversion to RGBA, else a failure such as no memory for the picture; `why` says which.
        std::function<void(bool unsupported, const std::string& why)> failed;
    };

    PictureConverter(Hooks hooks, size_t ahead);
    // Stops and joins the thread; pictures not yet delivered are dropped.
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Takes over the picture's buffers (`picture` is left blank) and queues it with its serial. Waits while
    // `ahead` pictures wait; false, and the picture dropped, when `stop` or the converter's stop came first.
    bool Submit(AVFrame& picture, int serial, std::stop_token stop);
    // Waits until every submitted picture was delivered or dropped; false when `stop` came first.
    bool Drain(std::stop_token stop);

    // One picture to RGBA8, rows bottom first, into `pixels` (resized), reusing `scaler` while the
    // picture's size and format stay; false when there is no conversion (`pixels` then unspecified).
    static bool Convert(const AVFrame& picture, SwsContext*& scaler, std::vector<uint8_t>& pixels);

private:
    struct Waiting {
        AVFrame* picture { nullptr };
        int serial { 0 };
    };

    void Main(std::stop_token stop);

    Hooks _hooks;
    size_t _ahead;
    SwsContext* _scaler { nullptr }; // the thread's

    std::mutex _lock;
    std::condition_variable_any _changed;
    std::deque<Waiting> _waiting;
    bool _converting { false };

    // Last: it stops (and joins) first.
    std::jthread _thread;
};

} // namespace engine::ffmpeg
