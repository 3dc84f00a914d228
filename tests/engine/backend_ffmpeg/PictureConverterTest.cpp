#include "engine/backend/ffmpeg/PictureConverter.h"

#include "support/Wait.h"

extern "C" {
#include <libavutil/frame.h>

#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using engine::ffmpeg::PictureConverter;
using engine::ffmpeg::VideoFrame;

struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// A 4:2:0 picture whose every byte depends on its number, so a mix-up of two pictures shows.
FramePtr MakePicture(int number, int width = 64, int height = 48)
{
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : height / 2;
        const int columns = plane == 0 ? width : width / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                frame->data[plane][y * frame->linesize[plane] + x]
                    = static_cast<uint8_t>(16 + (number * 37 + x * 3 + y * 5 + plane * 11) % 220);
    }
    return frame;
}

// The bytes one conversion of the picture gives, for comparing what the converter hands over.
std::vector<uint8_t> Expected(int number)
{
    FramePtr picture = MakePicture(number);
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(PictureConverter::Convert(*picture, scaler, pixels));
    sws_freeContext(scaler);
    return pixels;
}

TEST(PictureConverter, ConvertsBottomRowFirst)
{
    // The top row bright, the rest dark: the bright row lands last in the buffer.
    FramePtr picture = MakePicture(0, 16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            picture->data[0][y * picture->linesize[0] + x] = y == 0 ? 235 : 16;
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                picture->data[plane][y * picture->linesize[plane] + x] = 128;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(PictureConverter::Convert(*picture, scaler, pixels));
    sws_freeContext(scaler);
    ASSERT_EQ(pixels.size(), 16u * 4 * 4);
    EXPECT_GT(pixels[3 * 16 * 4], 240); // the last row's first red byte
    EXPECT_LT(pixels[0], 16);
    EXPECT_EQ(pixels[3], 255); // opaque
}

TEST(PictureConverter, HandsEveryPictureOverInOrderWithItsOwnBytesWhileStorageIsReused)
{
    constexpr int Count = 12;
    std::mutex lock;
    std::vector<std::vector<uint8_t>> released; // storage the consumer is done with
    std::vector<int> serials;
    std::vector<bool> matches;
    int storageTaken = 0;
    PictureConverter converter(
        { [&] {
             const std::lock_guard guard(lock);
             ++storageTaken;
             if (released.empty())
                 return std::vector<uint8_t>();
             std::vector<uint8_t> pixels = std::move(released.back());
             released.pop_back();
             return pixels;
         },
            [&](VideoFrame picture, std::stop_token) {
                const bool same = picture.pixels == Expected(picture.serial);
                const std::lock_guard guard(lock);
                serials.push_back(picture.serial);
                matches.push_back(same && picture.width == 64 && picture.height == 48);
                released.push_back(std::move(picture.pixels)); // back for a later picture
            },
            [](bool, const std::string& why) { ADD_FAILURE() << "a picture failed to convert: " << why; } },
        2);
    for (int number = 0; number < Count; ++number) {
        FramePtr picture = MakePicture(number);
        ASSERT_TRUE(converter.Submit(*picture, number, std::stop_token()));
        // Its buffers were taken over, not copied: the caller's frame is blank and may be reused at once.
        EXPECT_EQ(picture->buf[0], nullptr);
    }
    ASSERT_TRUE(converter.Drain(std::stop_token()));
    const std::lock_guard guard(lock);
    ASSERT_EQ(serials.size(), static_cast<size_t>(Count));
    for (int number = 0; number < Count; ++number) {
        EXPECT_EQ(serials[number], number);
        EXPECT_TRUE(matches[number]) << "picture " << number;
    }
    EXPECT_EQ(storageTaken, Count);
}

TEST(PictureConverter, AFullQueueHoldsTheProducerAndStoppingEitherSideEndsTheWaits)
{
    std::atomic<int> delivered { 0 };
    std::atomic<bool> release { false };
    std::atomic<bool> consumerStopped { false };
    auto converter = std::make_unique<PictureConverter>(
        PictureConverter::Hooks { [] { return std::vector<uint8_t>(); },
            [&](VideoFrame, std::stop_token stop) {
                ++delivered;
                while (!release && !stop.stop_requested())
                    std::this_thread::yield();
                consumerStopped = consumerStopped || stop.stop_requested();
            },
            [](bool, const std::string& why) { ADD_FAILURE() << "a picture failed to convert: " << why; } },
        2);
    // The first is being handed over (its consumer holds on), two more wait: the queue is full.
    for (int number = 0; number < 3; ++number) {
        FramePtr picture = MakePicture(number);
        ASSERT_TRUE(converter->Submit(*picture, number, std::stop_token()));
        if (number == 0) {
            ASSERT_TRUE(testsupport::WaitUntil("the first hand-over", [&] { return delivered == 1; }));
        }
    }
    // A fourth waits for room; its producer's stop ends the wait and the picture is dropped.
    bool accepted = true;
    {
        std::jthread producer([&](std::stop_token stop) {
            FramePtr picture = MakePicture(3);
            accepted = converter->Submit(*picture, 3, stop);
        });
    } // the stop is requested and the producer joined here
    EXPECT_FALSE(accepted);
    release = true;
    ASSERT_TRUE(converter->Drain(std::stop_token()));
    EXPECT_EQ(delivered, 3);

    // Going away while a consumer waits stops it and returns; what was still waiting is dropped.
    release = false;
    for (int number = 4; number < 7; ++number) {
        FramePtr picture = MakePicture(number);
        ASSERT_TRUE(converter->Submit(*picture, number, std::stop_token()));
    }
    ASSERT_TRUE(testsupport::WaitUntil("the next hand-over", [&] { return delivered == 4; }));
    converter.reset();
    EXPECT_TRUE(consumerStopped);
    EXPECT_EQ(delivered, 4);
}

TEST(PictureConverter, APictureWithNoConversionIsReportedAndTheNextStillComes)
{
    std::atomic<int> failures { 0 };
    std::vector<int> serials;
    std::mutex lock;
    PictureConverter converter({ [] { return std::vector<uint8_t>(); },
                                   [&](VideoFrame picture, std::stop_token) {
                                       const std::lock_guard guard(lock);
                                       serials.push_back(picture.serial);
                                   },
                                   [&](bool unsupported, const std::string&) {
                                       EXPECT_TRUE(unsupported);
                                       ++failures;
                                   } },
        2);
    // A hardware surface: its planes are not in memory, swscale has nothing to read.
    FramePtr surface(av_frame_alloc());
    surface->width = 64;
    surface->height = 48;
    surface->format = AV_PIX_FMT_VAAPI;
    surface->buf[0] = av_buffer_allocz(64);
    surface->data[3] = surface->buf[0]->data;
    ASSERT_TRUE(converter.Submit(*surface, 1, std::stop_token()));
    FramePtr picture = MakePicture(2);
    ASSERT_TRUE(converter.Submit(*picture, 2, std::stop_token()));
    ASSERT_TRUE(converter.Drain(std::stop_token()));
    EXPECT_EQ(failures, 1);
    const std::lock_guard guard(lock);
    EXPECT_EQ(serials, std::vector<int> { 2 });
}

} // namespace
