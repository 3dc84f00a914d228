/*
 * Turns a chosen content file into a picture on screen. The public LoadThumbnail, LoadFile and
 * LoadImage first call Dispose and then Target, which stores the file and starts Load at once only
 * for the Custom load type; otherwise an engine callback or a direct Load call has to start it.
 * Load goes to Decode one frame later when the file is cached, or through Download when it is not.
 * Both routes carry the generation they began with, and Dispose raises that number, so a late
 * result finds a mismatch and stops.
 */
#include "screens/ContentImageUi.h"

#include "content/cache/Cache.h"
#include "content/model/ContentDataImage.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "engine/render/Texture.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "foundation/DelayedCall.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/ImageLoader.h"
#include "toolkit/Message.h"

namespace podium {

namespace {

bool IsLoadable(const std::optional<ContentFile>& file)
{
    // The URI must be present and not blank, and the size must be known. A file with a URI and
    // size 0 is refused like a missing one.
    return file && file->uri && !file->uri->empty() && file->size > 0;
}

std::string UriOf(const ContentFile& file)
{
    return file.uri.value_or("");
}

} // namespace

void ContentImageUi::OnStart()
{
    _started = true;
    if (loadType == LoadType::AtStart)
        Load();
}

void ContentImageUi::OnActivate()
{
    if (loadType == LoadType::AtEnable)
        Load();
}

void ContentImageUi::OnDeactivate()
{
    if (disposeType == DisposeType::AtDisable)
        Dispose();
}

void ContentImageUi::OnDestroy()
{
    if (disposeType == DisposeType::AtDestroy)
        Dispose();
}

void ContentImageUi::LoadThumbnail(const std::shared_ptr<ContentItem>& item)
{
    // Disposing comes first even for a null item, so the old picture disappears and its download
    // stops although nothing replaces it.
    Dispose();
    if (item)
        Target(item->thumbnail(), std::nullopt);
}

void ContentImageUi::LoadFile(const std::optional<ContentFile>& file)
{
    Dispose();
    Target(file, std::nullopt);
}

void ContentImageUi::LoadImage(const std::shared_ptr<ContentItem>& item)
{
    Dispose();
    // Items of another type, or image items without image data, leave the component empty. Only
    // this entry point passes meta on to the image loader.
    if (item && item->type == ContentType::Image && item->image())
        Target(item->image()->file, item->image()->meta);
}

void ContentImageUi::Target(const std::optional<ContentFile>& file, std::optional<std::string> meta)
{
    // An unloadable file ends here without onLoading or onError. Dispose has already run in the
    // callers, so no earlier target is left behind.
    if (!IsLoadable(file))
        return;
    _fileToLoad = file;
    _meta = std::move(meta);
    if (loadType == LoadType::Custom)
        Load();
}

void ContentImageUi::Load()
{
    if (!_fileToLoad)
        return;
    onLoading.Emit();
    const uint64_t generation = _generation;
    if (!Cache::ContentFileExists(*_fileToLoad)) {
        Download();
        return;
    }
    // The component may be destroyed or given a new target during the skipped frame. The liveness
    // token covers the first case and must be tested before any member is used; Decode's
    // generation check covers the second.
    DelayedCall::SkipFrame(
        [alive = Liveness(), this, generation] {
            if (!alive.expired())
                Decode(generation);
        },
        1);
}

void ContentImageUi::Download()
{
    const uint64_t generation = _generation;
    auto request = ContentServer::DownloadFile(*_fileToLoad, /*sequential=*/false, /*canResume=*/false);
    // The request is tagged with this object's address, the same key that Dispose hands to
    // AbortRequest.
    ContentServerRequestExt::SetId(request, static_cast<const void*>(this));
    // Runs on the download's thread: only the main thread may touch the component.
    ContentServerRequestExt::OnComplete(request,
        [alive = Liveness(), this, generation](bool success, const std::string&, const std::string& data) {
            // The lambda takes its own copy of data, because it runs after the callback's
            // reference parameters may have gone.
            ThreadDispatcher::RunOnMainThread(
                [alive, this, generation, success, data] {
                    // The order matters: expired() has to be tested first, since reading
                    // _generation of a destroyed component would be invalid.
                    if (alive.expired() || generation != _generation || !_fileToLoad)
                        return; // disposed or re-targeted meanwhile
                    // On success the bytes are not taken from data: Decode reads the file from its
                    // cache path. On failure data is the error text.
                    if (success)
                        Decode(generation);
                    else
                        OnError(data);
                },
                /*addIfAppPaused=*/true);
        });
}

void ContentImageUi::Decode(uint64_t generation)
{
    if (generation != _generation || !_fileToLoad)
        return;
    const ContentFile file = *_fileToLoad;
    if (Log::canTrace)
        Log::Trace("[ContentImageUi] Loading image [" + UriOf(file) + "]");
    const std::string path = file.cachePath();
    // One count per component: a second decode of the same target gives the first count back first.
    if (_loadedPath) {
        ImageLoader::Dispose(*_loadedPath);
        _loadedPath.reset();
    }
    std::string error;
    std::shared_ptr<engine::Texture> texture = ImageLoader::Load(path, _meta, error, /*replace=*/false);
    if (!texture) {
        if (Log::canError)
            Log::Error("[ContentImageUi] Image [" + UriOf(file) + "] loading error [" + error + "]");
        OnError(error);
        return;
    }
    if (Log::canTrace)
        Log::Trace("[ContentImageUi] Image loaded [" + UriOf(file) + "]");
    // Recorded only after a successful load, so a failed one leaves no count for Dispose to give
    // back.
    _loadedPath = path;
    if (engine::RawImage* target = image.get()) {
        target->setTexture(texture);
        target->setColor(engine::Color::White());
    }
    // A zero height would divide by zero, so the old ratio is kept then. The casts keep the
    // fraction: 1920 by 1080 gives about 1.78, where integer division would give 1.
    if (engine::AspectFitter* aspect = fitter.get(); aspect && texture->height() > 0)
        aspect->setRatio(static_cast<float>(texture->width()) / static_cast<float>(texture->height()));
    onComplete.Emit();
}

void ContentImageUi::OnError(const std::string& error)
{
    // The event goes out for each failure; the message box appears only when showErrors is set.
    onError.Emit();
    if (showErrors)
        Message::Info("Ошибка загрузки изображения!\n\n" + error);
}

void ContentImageUi::Dispose()
{
    // Raised before anything else, so loads already queued no longer match. Calling Dispose twice
    // gives the count back once, because _loadedPath is reset below.
    ++_generation;
    ContentServer::AbortRequest(static_cast<const void*>(this));
    if (_loadedPath)
        ImageLoader::Dispose(*_loadedPath);
    _loadedPath.reset();
    _fileToLoad.reset();
    _meta.reset();
    ClearUi();
}

void ContentImageUi::ClearUi()
{
    if (engine::RawImage* target = image.get()) {
        target->setTexture(nullptr);
        // Without a texture the image would draw a plain quad: it stays invisible until a picture comes.
        target->setColor(engine::Color { 1.0f, 1.0f, 1.0f, 0.0f });
    }
    onClearUi.Emit();
}

void ContentImageUi::RemapRefs(engine::RefRemap& remap)
{
    remap(image);
    remap(fitter);
}

} // namespace podium
