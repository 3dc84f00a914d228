#pragma once

#include "engine/render/Fwd.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// One image loaded through the native texture library: the file is read (or deciphered) on a pool task,
// its bytes enqueued at most Settings::imageMaxSize pixels with mipmaps, and the request polled once a
// frame, for at most 10 s of real time, from the dispatcher's persistent host, so the poll outlives the
// screen that asked. Owns its engine texture and its GL texture. Held by shared_ptr; every member is
// used on the main thread, except the flag Abort sets.
class NativeImage : public std::enable_shared_from_this<NativeImage> {
public:
    // How a load ended when it raised an error (the decryption failed by throwing); null otherwise.
    using Done = std::function<void(std::exception_ptr failure)>;

    static constexpr double TimeoutSeconds = 10.0;

    ~NativeImage();

    std::string path;
    std::shared_ptr<engine::Texture> texture;
    std::optional<std::string> error;

    int32_t requestId() const { return _requestId; }
    uint32_t texturePtr() const { return static_cast<uint32_t>(_texPtr); }
    bool aborted() const { return _aborted.load(std::memory_order_seq_cst); }

    // Read, enqueue, wait; done runs on the main thread once the load has ended (texture or error set,
    // or neither after an abort).
    void Load(const std::string& imagePath, const std::optional<std::string>& keyMeta, Done done);
    // The per-frame poll of the request in flight; done always runs once.
    void WaitForTexture(std::function<void()> done);
    // Cancels the request in flight; the poll ends at its next step.
    void Abort();
    // Aborts and frees the textures (the GL one on the render thread).
    void Dispose();

private:
    void Enqueue(std::shared_ptr<std::vector<uint8_t>> bytes, Done done);
    // One poll step; true when the wait is over.
    bool Poll();

    int32_t _requestId { -1 };
    intptr_t _texPtr { 0 };
    // Tells a pool read that finishes after a newer Load of this object from the current one.
    uint64_t _loadSerial { 0 };
    std::atomic<bool> _aborted { false };
};

} // namespace podium
