/*
 * Forwards image work to the native texture library through a table of function pointers that
 * Api() looks up once and keeps. A request starts in EnqueueBytes or EnqueueFile and is advanced
 * by repeated TryGetTexture calls, which need the id those returned. Cancel and Free take that
 * request id, while Delete takes the GL name handed out in texPtr. Log lines come the other way,
 * from the library through RelayLog to OnNativeLog.
 */
#include "playback/AndroidNativeTextureLoader.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/Texture.h"
#include "foundation/Log.h"
#include "native-texture-loader/NativeTextureApi.h"

#include <iterator>
#include <string>
#include <string_view>

namespace podium {

namespace {

// A plain function, because the library's callback slot takes a bare function pointer.
void RelayLog(const char* message, int32_t level)
{
    AndroidNativeTextureLoader::OnNativeLog(message, level);
}

} // namespace

// Keeps the table after the first lookup, so the resolve count stays at 1 until SetApiForTesting
// clears it.
const NativeTextureApi& AndroidNativeTextureLoader::Api()
{
    const NativeTextureApi* api = _resolvedApi.load();
    if (!api) {
        const NativeTextureApi* replacement = _testApi.load();
        api = replacement ? replacement : NtlLibraryApi();
        _resolvedApi.store(api);
        _resolveCount.fetch_add(1);
    }
    return *api;
}

void AndroidNativeTextureLoader::SetApiForTesting(const NativeTextureApi* api)
{
    // The replacement is stored before the resolved table is cleared, so a lookup that finds no
    // table already sees the new one. The log callback is not registered again; that takes another
    // Initialize.
    _testApi.store(api);
    _resolvedApi.store(nullptr);
    _resolveCount.store(0);
}

int32_t AndroidNativeTextureLoader::resolveCountForTesting()
{
    return _resolveCount.load();
}

void AndroidNativeTextureLoader::Initialize()
{
    Api().SetLogCallback(&RelayLog);
}

void AndroidNativeTextureLoader::RegisterStartupHook(engine::Engine& engine)
{
    engine.AddStartupHook(engine::Stage::Earliest, &AndroidNativeTextureLoader::Initialize);
}

void AndroidNativeTextureLoader::OnNativeLog(const char* message, int32_t logLevel)
{
    // The library's levels 1 to 4 are error, warning, info and debug; any other is dropped.
    struct LevelLog {
        // A reference, so a gate switched while the app runs takes effect on the next line.
        const Log::Gate& open;
        void (*write)(std::string_view text);
    };
    // The order is the mapping: level 1 reads entry 0 and level 4 reads entry 3, so a new entry
    // must go in its level's place.
    static const LevelLog levels[] = {
        { Log::canError, &Log::Error },
        { Log::canWarning, &Log::Warning },
        { Log::canInfo, &Log::Info },
        { Log::canDebug, &Log::Debug },
    };
    if (logLevel < 1 || logLevel > static_cast<int32_t>(std::size(levels)))
        return;
    const LevelLog& level = levels[logLevel - 1];
    // The text is built only for an open gate, and a null message leaves just the bracketed
    // library name.
    if (level.open)
        level.write(std::string("[") + LIB + "] " + (message ? message : ""));
}

int32_t AndroidNativeTextureLoader::EnqueueBytes(std::span<const uint8_t> data, int32_t maxSize, bool mipmaps)
{
    if (data.empty())
        return -1;
    return Api().EnqueueBytes(data.data(), static_cast<int32_t>(data.size()), maxSize, mipmaps ? 1 : 0);
}

int32_t AndroidNativeTextureLoader::EnqueueFile(const std::string& path, int32_t maxSize, bool mipmaps)
{
    if (path.empty())
        return -1;
    return Api().EnqueueFile(path.c_str(), maxSize, mipmaps ? 1 : 0);
}

bool AndroidNativeTextureLoader::TryGetTexture(
    int32_t requestId, std::shared_ptr<engine::Texture>& texture, intptr_t& texPtr, std::string& error)
{
    // Cleared first, so a caller polling with the same variables can't take an earlier result or
    // error for this one.
    texture.reset();
    texPtr = 0;
    error.clear();
    const NativeTextureApi& api = Api();
    // Every poll moves the library's render-thread work for the request on by one step.
    engine::RenderEvents::Issue(api.GetRenderEventFunc(), requestId);
    // The error is still empty here, which is how a caller tells waiting from failure.
    if (api.IsRequestDone(requestId) == 0)
        return false;
    const int32_t name = api.GetRequestTexId(requestId);
    if (name == 0) {
        error = "GetRequestTexId returned 0";
        return false;
    }
    // Set before the size is checked, so a texture of size 0 can still be passed to Delete.
    texPtr = name;
    const int32_t width = api.GetRequestWidth(requestId);
    const int32_t height = api.GetRequestHeight(requestId);
    if (width > 0 && height > 0) {
        texture = engine::Texture::WrapExternal(static_cast<uint32_t>(name), width, height,
            engine::TextureFormat::RGBA8, engine::Mipmaps::Yes, /*linear=*/false);
        return true;
    }
    error = "texture size == 0";
    return false;
}

void AndroidNativeTextureLoader::Cancel(int32_t id)
{
    CancelRequest(id);
}

void AndroidNativeTextureLoader::CancelRequest(int32_t id)
{
    Api().CancelRequest(id);
}

void AndroidNativeTextureLoader::Delete(int32_t texId)
{
    // GL names have to be deleted where the GL context is current, so this is issued as a render
    // event with the name as its data.
    engine::RenderEvents::Issue(Api().GetDeleteTextureFunc(), texId);
}

void AndroidNativeTextureLoader::Free(int32_t id)
{
    FreeRequest(id);
}

void AndroidNativeTextureLoader::FreeRequest(int32_t id)
{
    Api().FreeRequest(id);
}

} // namespace podium
