/*
 * Turns an image file into a GL texture in stages: a pool thread reads or decrypts the bytes, the
 * main thread queues them with the native loader, and a routine then polls once a frame until a
 * texture, a failure, an abort or the timeout. Starting a load disposes of the previous image
 * first. The callback receives an exception only when reading threw; other failures are left in
 * `error` and the callback gets null.
 */
#include "playback/NativeImage.h"

#include "content/crypto/Cryptor.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/AndroidNativeTextureLoader.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace podium {

namespace {

using Bytes = std::vector<uint8_t>;

// A missing or empty key meta selects the plain file; otherwise the bytes come from the cipher.
std::optional<Bytes> ReadBytes(const std::string& path, const std::optional<std::string>& keyMeta)
{
    if (keyMeta && !keyMeta->empty())
        return Cryptor::DecryptImage(path, *keyMeta);
    // With an error code the check does not throw, so a missing path simply gives no bytes.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

NativeImage::~NativeImage() = default;

// The image must already be owned by a shared pointer, since the load keeps it alive through
// shared_from_this.
void NativeImage::Load(const std::string& imagePath, const std::optional<std::string>& keyMeta, Done done)
{
    // Must come before the flag is cleared below: disposing aborts, which sets that flag, and the
    // new load would otherwise start out aborted.
    Dispose();
    path = imagePath;
    error.reset();
    _aborted.store(false);
    const uint64_t serial = ++_loadSerial;
    auto self = shared_from_this();
    ThreadDispatcher::RunAsync([self, serial, imagePath, keyMeta, done = std::move(done)]() mutable {
        // Pool thread: only the file and the cipher are touched here.
        std::exception_ptr failure;
        auto bytes = std::make_shared<Bytes>();
        bool read = false;
        try {
            if (auto data = ReadBytes(imagePath, keyMeta)) {
                *bytes = std::move(*data);
                read = true;
            }
        } catch (...) {
            // Kept here and handed to the callback on the main thread, so nothing escapes on the
            // pool thread.
            failure = std::current_exception();
        }
        // The image goes with the action, so its last owner lets go of it on the main thread.
        ThreadDispatcher::RunOnMainThread(
            [self = std::move(self), serial, bytes, read, failure, done = std::move(done)]() mutable {
                if (serial != self->_loadSerial)
                    return done(nullptr); // A newer load of this object took over; this one ends empty.
                if (failure)
                    return done(failure);
                // An empty file counts as a failed read, like a missing one.
                if (!read || bytes->empty()) {
                    self->error = "Error reading file";
                    return done(nullptr);
                }
                // An abort during the read had no request to cancel; the flag is its only trace,
                // so it is checked before queueing.
                if (self->aborted()) {
                    if (Log::canDebug)
                        Log::Debug("[NativeImage] Aborted while loading [" + self->path + "]");
                    return done(nullptr);
                }
                self->Enqueue(std::move(bytes), std::move(done));
            },
            /*addIfAppPaused=*/true);
    });
}

void NativeImage::Enqueue(std::shared_ptr<Bytes> bytes, Done done)
{
    _requestId = AndroidNativeTextureLoader::EnqueueBytes(*bytes, Settings::imageMaxSize, /*mipmaps=*/true);
    if (Log::canDebug)
        Log::Debug(fmt::format("[NativeImage] Load: requestId [{0}], [{1}]", _requestId, path));
    WaitForTexture([done = std::move(done)] { done(nullptr); });
}

void NativeImage::WaitForTexture(std::function<void()> done)
{
    const double start = engine::Time::realTime();
    // A result that is ready at once finishes here, without a routine or a dispatcher.
    if (Poll())
        return done();
    engine::Ref<ThreadDispatcher> host = ThreadDispatcher::hostComponent();
    ThreadDispatcher* dispatcher = host.get();
    if (!dispatcher) {
        error = "Texture loading has no dispatcher to poll on";
        return done();
    }
    // The routine holds the image alive until the wait is over.
    struct Poller {
        static engine::Routine Run(
            std::shared_ptr<NativeImage> image, std::function<void()> done, double start)
        {
            for (;;) {
                co_await engine::WaitFrames(1);
                // Checked before polling, so a texture that becomes ready in the frame the limit
                // is reached still ends as a timeout.
                if (engine::Time::realTime() - start >= TimeoutSeconds) {
                    image->error = "Texture loading timeout";
                    break;
                }
                if (image->Poll())
                    break;
            }
            done();
        }
    };
    dispatcher->StartRoutine(Poller::Run(shared_from_this(), std::move(done), start));
}

// Returns true when the wait is over, whether by texture, failure or abort, and false to be asked
// again next frame.
bool NativeImage::Poll()
{
    if (aborted()) {
        error.reset();
        return true;
    }
    std::shared_ptr<engine::Texture> produced;
    intptr_t name = 0;
    std::string failure;
    const int32_t request = _requestId;
    if (AndroidNativeTextureLoader::TryGetTexture(request, produced, name, failure)) {
        texture = std::move(produced);
        _texPtr = name;
        if (Log::canDebug)
            Log::Debug(fmt::format("[NativeImage] Loaded: requestId [{0}], texturePtr [{1}]", request, name));
        _requestId = -1;
        // The texture is ours now; the library keeps nothing for the finished request.
        AndroidNativeTextureLoader::FreeRequest(request);
    } else if (name != 0) {
        // A texture of size 0 still holds a GL name that must be deleted when this image goes.
        _texPtr = name;
    }
    if (aborted()) {
        error.reset();
        return true;
    }
    if (texture)
        return true;
    // Neither a texture nor a message means the request is still pending.
    if (failure.empty())
        return false;
    error = failure;
    if (_requestId != -1) {
        AndroidNativeTextureLoader::FreeRequest(_requestId);
        _requestId = -1;
    }
    return true;
}

// The flag is set before the id is looked at, so an abort also reaches a load that has no request
// yet.
void NativeImage::Abort()
{
    _aborted.store(true);
    if (_requestId == -1)
        return;
    if (Log::canDebug)
        Log::Debug(fmt::format("[NativeImage] Abort: requestId [{0}]", _requestId));
    AndroidNativeTextureLoader::CancelRequest(_requestId);
    _requestId = -1;
}

void NativeImage::Dispose()
{
    Abort();
    if (texture) {
        if (Log::canDebug)
            Log::Debug(fmt::format("[NativeImage] Dispose texture: texturePtr [{0}]", _texPtr));
        // A material may still hold the wrapper: make it draw as nothing before its GL name goes.
        texture->Release();
        texture.reset();
    }
    // Tested apart from the wrapper because a texture of size 0 leaves a name without one.
    // Clearing the name keeps a second call from deleting it again.
    if (_texPtr != 0) {
        if (Log::canDebug)
            Log::Debug(fmt::format("[NativeImage] Dispose native: texturePtr [{0}]", _texPtr));
        AndroidNativeTextureLoader::Delete(static_cast<int32_t>(_texPtr));
        _texPtr = 0;
    }
    error.reset();
}

} // namespace podium
