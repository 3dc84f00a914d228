#pragma once

#include "engine/core/Fwd.h"
#include "engine/render/Fwd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct NativeTextureApi;

namespace podium {

// The binding to the native texture library, which decodes image bytes into GL textures off the main
// thread. Every library function is looked up on its first call and the address kept; the library's
// log lines are relayed into the app's log. Main thread only, except OnNativeLog (any thread).
class AndroidNativeTextureLoader {
public:
    static constexpr const char* LIB = "native-texture-loader";

    using LogDelegate = void (*)(const char* message, int32_t level);

    // Registers the log relay with the library; the engine's earliest start-up stage runs it.
    static void Initialize();
    // Makes the engine run Initialize at its earliest start-up stage.
    static void RegisterStartupHook(engine::Engine& engine);
    static void OnNativeLog(const char* message, int32_t logLevel);

    // -1 for empty data (the library is not called); else the library's request id.
    static int32_t EnqueueBytes(std::span<const uint8_t> data, int32_t maxSize, bool mipmaps);
    static int32_t EnqueueFile(const std::string& path, int32_t maxSize, bool mipmaps);
    // One poll step of a request: issues its render event, then reads it. True with a texture when
    // it is done and valid; false without an error while it is not done yet; false with the error
    // when it finished without a usable texture (texPtr keeps a name of size 0 so it can be deleted).
    static bool TryGetTexture(
        int32_t requestId, std::shared_ptr<engine::Texture>& texture, intptr_t& texPtr, std::string& error);
    static void Cancel(int32_t id);
    // Deletes a GL texture on the render thread.
    static void Delete(int32_t texId);
    static void Free(int32_t id);

    // The raw library functions, through the resolved table.
    static void CancelRequest(int32_t id);
    static void FreeRequest(int32_t id);

    // Tests put a scripted table in the library's place (null: the library again); the next call
    // resolves through it.
    static void SetApiForTesting(const NativeTextureApi* api);
    // How many times the table was resolved (once per installed table).
    static int32_t resolveCountForTesting();

private:
    static const NativeTextureApi& Api();

    // The resolved table, looked up on the first call; the log relay never reads it.
    static inline std::atomic<const NativeTextureApi*> _resolvedApi { nullptr };
    static inline std::atomic<const NativeTextureApi*> _testApi { nullptr };
    static inline std::atomic<int32_t> _resolveCount { 0 };
};

} // namespace podium
