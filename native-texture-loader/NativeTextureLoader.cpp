// The library behind native_texture_loader.h. C++ inside, C at the boundary: no exception leaves an
// exported function.

#include "native-texture-loader/ImageDecoder.h"
#include "native-texture-loader/NativeTextureApi.h"
#include "native-texture-loader/native_texture_loader.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Files past this size are refused before reading: no PNG or JPEG within the pixel caps needs more.
constexpr std::streamoff MaxFileBytes = 512LL * 1024 * 1024;

// A request moves forward through these stages under the library's mutex. A failed decode goes
// from Decoding straight to Done, with no texture.
enum class Stage {
    Queued, // waiting for the worker
    Decoding, // the worker holds the input
    Decoded, // pixels ready for the render event
    Done, // texture (or failure) readable
};

// One image on its way from input to texture. The map, the queue and the thread working on it
// share ownership, so cancelling can erase it from the map while a decode or upload still uses it.
struct Request {
    // The id and mips are set before the worker or render thread can see the request and don't
    // change afterwards, so those threads read them without the lock.
    int32_t id { 0 };
    int32_t maxSize { 0 };
    bool mips { false };
    // Input: bytes, or a path the worker reads.
    std::vector<uint8_t> bytes;
    // When not empty, the worker reads this file instead of using bytes.
    std::string path;
    Stage stage { Stage::Queued };
    ntl::DecodedImage image;
    // 0 until an upload succeeds; a request that is Done with 0 here has failed.
    int32_t texture { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
    // GetRequestTexId has handed the texture out: from then on it is the caller's to delete.
    bool taken { false };
};

// The state shared by callers, the worker and the render thread. The mutex covers short
// bookkeeping only: decoding, file reading, log callbacks and uploader calls run without it, so a
// callback that queries a request doesn't deadlock.
struct Library {
    // --- Guarded by mutex.
    std::mutex mutex;
    std::condition_variable wake;
    // Being in this map is what makes a request live; the worker and the render event look here to
    // notice a cancellation.
    std::unordered_map<int32_t, std::shared_ptr<Request>> requests;
    std::deque<std::shared_ptr<Request>> queue;
    int32_t lastId { 0 };
    // Counter for the names given out as textures while no uploader is set.
    int32_t lastHeadlessName { 0 };
    bool hasUploader { false };
    NtlUploader uploader {};
    // Textures of cancelled requests, deleted at the next render event (where GL may be called).
    std::vector<int32_t> orphanTextures;
    // Started by the first Submit, and again by the first one after NtlShutdown.
    std::jthread worker;
    bool stopping { false };
    // --- Any thread.
    std::atomic<NtlLogCallback> log { nullptr };
};

Library& TheLibrary()
{
    // Never destroyed: a worker or a late call during process exit must not meet a dead mutex.
    static Library* library = new Library();
    return *library;
}

// Called from the worker and from inside the exported functions' handlers, so a callback that throws
// must not carry its exception any further: that would end the process.
void Log(int32_t level, const std::string& message)
{
    // Loaded once, so another thread clearing the callback can't make it null between the test and
    // the call.
    NtlLogCallback callback = TheLibrary().log.load();
    if (!callback)
        return;
    try {
        callback(message.c_str(), level);
    } catch (...) {
        // Goes to stderr, since the callback itself is what failed.
        std::fputs("[NativeTextureLoader] the log callback threw\n", stderr);
    }
}

std::string RequestName(int32_t id)
{
    return "request " + std::to_string(id);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Opening at the end makes tellg return the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || size > MaxFileBytes) {
        error = "the file is too large";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    // An empty file passes with no bytes; DecodeImage then rejects it as an unknown format.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

// Decodes one request on the worker thread. It takes the lock to collect the input and again to
// publish the outcome, and holds nothing while it reads and decodes. Exceptions pass to RunWorker,
// which marks the request as failed.
void DecodeOne(const std::shared_ptr<Request>& request)
{
    Library& library = TheLibrary();
    std::vector<uint8_t> bytes;
    std::string path;
    int32_t maxSize = 0;
    {
        std::lock_guard lock(library.mutex);
        // Swapping moves the input out without copying it, and the request no longer holds it
        // during the decode.
        bytes.swap(request->bytes);
        path.swap(request->path);
        maxSize = request->maxSize;
        request->stage = Stage::Decoding;
    }
    std::string error;
    ntl::DecodeResult result;
    if (!path.empty() && !ReadWholeFile(path, bytes, error)) {
        result.error = error;
    } else {
        ntl::DecodeOptions options;
        // Four channels to match the upload call, which passes no channel count.
        options.channels = 4;
        options.maxSize = maxSize;
        result = ntl::DecodeImage(bytes.data(), bytes.size(), options);
    }
    bytes = {};
    // Kept for the log line: once the stage is Decoded, the render thread may take the image at
    // any moment.
    const int32_t width = result.image.width;
    const int32_t height = result.image.height;
    {
        std::lock_guard lock(library.mutex);
        if (result.ok) {
            // Image and stage change under one lock, so whoever sees Decoded finds the pixels in
            // place.
            request->image = std::move(result.image);
            request->stage = Stage::Decoded;
        } else {
            request->stage = Stage::Done;
        }
    }
    if (result.ok) {
        Log(NTL_LOG_DEBUG,
            RequestName(request->id) + " decoded to " + std::to_string(width) + "x" + std::to_string(height));
    } else {
        Log(NTL_LOG_ERROR, RequestName(request->id) + " failed to decode [" + result.error + "]");
    }
}

// Takes requests in the order they were queued, one at a time, until a stop is asked for. A stop
// is noticed between requests, so a decode in progress finishes first.
void RunWorker(std::stop_token stop)
{
    Library& library = TheLibrary();
    Log(NTL_LOG_INFO, "worker started");
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::unique_lock lock(library.mutex);
            // The condition also covers spurious wakeups and work queued before the wait began.
            library.wake.wait(lock, [&] { return stop.stop_requested() || !library.queue.empty(); });
            if (stop.stop_requested())
                return;
            request = std::move(library.queue.front());
            library.queue.pop_front();
            // Cancelled while queued: the map no longer holds it.
            if (!library.requests.contains(request->id))
                continue;
        }
        // Takes the lock itself, so it must be called without it. Setting Done lets a caller that
        // polls the request stop waiting.
        auto fail = [&](const std::string& reason) {
            {
                std::lock_guard lock(library.mutex);
                request->stage = Stage::Done;
            }
            Log(NTL_LOG_ERROR, RequestName(request->id) + " failed [" + reason + "]");
        };
        // An exception leaving the thread function would end the process; a failed pixel
        // allocation, for one, arrives here as std::bad_alloc.
        try {
            DecodeOne(request);
        } catch (const std::exception& error) {
            fail(error.what());
        } catch (...) {
            fail("unknown exception");
        }
    }
}

// Adds the request and starts the worker if needed; returns its id. Called with the input in place.
int32_t Submit(std::shared_ptr<Request> request)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    // Ids run from 1 to INT32_MAX, then wrap to 1 and skip those still in the map: after INT32_MAX
    // with 1 still held, the next id is 2. 0 and negative ids are not issued, which leaves -1 free
    // to mean failure.
    do {
        library.lastId = library.lastId == INT32_MAX ? 1 : library.lastId + 1;
    } while (library.requests.contains(library.lastId));
    request->id = library.lastId;
    library.requests[request->id] = request;
    library.queue.push_back(request);
    // A new worker blocks on the mutex until this function returns, so it finds the request
    // already queued.
    if (!library.worker.joinable())
        library.worker = std::jthread(RunWorker);
    library.wake.notify_one();
    return request->id;
}

// The caller must hold the mutex. The returned pointer keeps the request alive even if it is
// erased later.
std::shared_ptr<Request> Find(Library& library, int32_t id)
{
    auto found = library.requests.find(id);
    return found == library.requests.end() ? nullptr : found->second;
}

// Returns the texture name, or 0 with error set. Without an uploader it counts up 1, 2, 3 and so
// on, so requests still complete where there is no GPU.
int32_t UploadPixels(const ntl::DecodedImage& image, bool mips, std::string& error)
{
    Library& library = TheLibrary();
    NtlUploader uploader {};
    {
        std::lock_guard lock(library.mutex);
        if (!library.hasUploader)
            return ++library.lastHeadlessName;
        // Copied so that the upload runs without the lock and a concurrent NtlSetUploader can't
        // change it halfway.
        uploader = library.uploader;
    }
    const int32_t name
        = uploader.upload(uploader.context, image.pixels.data(), image.width, image.height, mips ? 1 : 0);
    if (name == 0)
        error = "the GPU upload failed";
    return name;
}

void DeleteTextureNow(int32_t name)
{
    Library& library = TheLibrary();
    NtlUploader uploader {};
    {
        std::lock_guard lock(library.mutex);
        if (!library.hasUploader)
            return;
        uploader = library.uploader;
    }
    // deleteTexture is optional; NtlSetUploader insists only on upload.
    if (uploader.deleteTexture)
        uploader.deleteTexture(uploader.context, name);
}

void DeleteOrphans()
{
    Library& library = TheLibrary();
    std::vector<int32_t> orphans;
    {
        std::lock_guard lock(library.mutex);
        // Taking the whole list under the lock means each name is deleted once, and the deletions
        // run unlocked.
        orphans.swap(library.orphanTextures);
    }
    for (int32_t name : orphans)
        DeleteTextureNow(name);
}

// Uploads one decoded request, on the thread that issues the event. It claims the pixels under the
// lock, uploads without it, then locks again to publish the texture. Exceptions are logged here
// because the caller is C.
void OnRenderEvent(int32_t id)
{
    try {
        DeleteOrphans();
        Library& library = TheLibrary();
        std::shared_ptr<Request> request;
        ntl::DecodedImage image;
        {
            std::lock_guard lock(library.mutex);
            request = Find(library, id);
            // An event for an unknown, finished or not yet decoded request does nothing, so one
            // that comes too early has to be issued again.
            if (!request || request->stage != Stage::Decoded)
                return;
            // The pixels now belong to this call and are freed when it ends, however long the
            // request is kept.
            image = std::move(request->image);
            request->image = {};
        }
        std::string error;
        const int32_t name = UploadPixels(image, request->mips, error);
        bool orphaned = false;
        {
            std::lock_guard lock(library.mutex);
            // Stage, texture and size change under one lock, so a poller that sees Done can read
            // all of them.
            request->stage = Stage::Done;
            if (name != 0) {
                request->texture = name;
                request->width = image.width;
                request->height = image.height;
            }
            // Cancelled on another thread while uploading.
            orphaned = name != 0 && !library.requests.contains(id);
        }
        // Forget found texture 0 during the upload and had nothing to queue, so the new texture is
        // deleted here.
        if (orphaned)
            DeleteTextureNow(name);
        if (name == 0)
            Log(NTL_LOG_ERROR, RequestName(id) + " failed [" + error + "]");
        else
            Log(NTL_LOG_TRACE, RequestName(id) + " uploaded as texture " + std::to_string(name));
    } catch (const std::exception& error) {
        Log(NTL_LOG_ERROR, RequestName(id) + " render event failed [" + error.what() + "]");
    } catch (...) {
        Log(NTL_LOG_ERROR, RequestName(id) + " render event failed [unknown exception]");
    }
}

// The argument is a texture name, not a request id. Name 0 still clears the waiting orphans.
void OnDeleteTexture(int32_t name)
{
    try {
        DeleteOrphans();
        if (name != 0)
            DeleteTextureNow(name);
    } catch (const std::exception& error) {
        Log(NTL_LOG_ERROR, std::string("deleting a texture failed [") + error.what() + "]");
    } catch (...) {
        Log(NTL_LOG_ERROR, "deleting a texture failed [unknown exception]");
    }
}

// Removes a request in whatever stage it is. An unknown id is ignored, so cancelling twice does no
// harm.
void Forget(int32_t id, bool deleteUntakenTexture)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto found = library.requests.find(id);
    if (found == library.requests.end())
        return;
    const Request& request = *found->second;
    // GL may not be called on this thread, so the name waits for the next render event. A texture
    // already handed out stays with the caller.
    if (deleteUntakenTexture && request.texture != 0 && !request.taken)
        library.orphanTextures.push_back(request.texture);
    // Drops the map's share only; a queued request is skipped when the worker reaches it.
    library.requests.erase(found);
}

} // namespace

extern "C" {

void SetLogCallback(NtlLogCallback callback)
{
    TheLibrary().log.store(callback);
}

NtlRenderEventFunc GetRenderEventFunc(void)
{
    return OnRenderEvent;
}

NtlRenderEventFunc GetDeleteTextureFunc(void)
{
    return OnDeleteTexture;
}

int32_t EnqueueBytes(const void* data, int32_t size, int32_t maxSize, int32_t mips)
{
    if (!data || size <= 0) {
        Log(NTL_LOG_WARNING, "EnqueueBytes: no data");
        return -1;
    }
    try {
        auto request = std::make_shared<Request>();
        const auto* begin = static_cast<const uint8_t*>(data);
        // Copies the input, so the caller may release its buffer as soon as this returns.
        request->bytes.assign(begin, begin + size);
        request->maxSize = maxSize;
        request->mips = mips != 0;
        return Submit(std::move(request));
    } catch (const std::exception& error) {
        // Running out of memory or failing to start the worker ends here, because no exception may
        // cross the C boundary.
        Log(NTL_LOG_ERROR, std::string("EnqueueBytes failed [") + error.what() + "]");
        return -1;
    }
}

int32_t EnqueueFile(const char* path, int32_t maxSize, int32_t mips)
{
    if (!path || path[0] == '\0') {
        Log(NTL_LOG_WARNING, "EnqueueFile: no path");
        return -1;
    }
    try {
        auto request = std::make_shared<Request>();
        request->path = path;
        request->maxSize = maxSize;
        request->mips = mips != 0;
        return Submit(std::move(request));
    } catch (const std::exception& error) {
        Log(NTL_LOG_ERROR, std::string("EnqueueFile failed [") + error.what() + "]");
        return -1;
    }
}

int32_t IsRequestDone(int32_t id)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto request = Find(library, id);
    // A failed or unknown id also counts as done, so a polling loop ends; a texture id of 0 then
    // tells failure from success.
    return !request || request->stage == Stage::Done ? 1 : 0;
}

int32_t GetRequestTexId(int32_t id)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto request = Find(library, id);
    if (!request || request->stage != Stage::Done)
        return 0;
    // From here on CancelRequest leaves the texture alone and the caller has to delete it.
    if (request->texture != 0)
        request->taken = true;
    return request->texture;
}

int32_t GetRequestWidth(int32_t id)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    // This is the size after scaling to maxSize, and 0 until the upload is done or when the
    // request failed.
    auto request = Find(library, id);
    return request && request->stage == Stage::Done ? request->width : 0;
}

int32_t GetRequestHeight(int32_t id)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto request = Find(library, id);
    return request && request->stage == Stage::Done ? request->height : 0;
}

void CancelRequest(int32_t id)
{
    Forget(id, /*deleteUntakenTexture=*/true);
}

void FreeRequest(int32_t id)
{
    // Doesn't queue a finished texture for deletion, so a caller should read the texture id before
    // freeing the request.
    Forget(id, /*deleteUntakenTexture=*/false);
}

void NtlSetUploader(const NtlUploader* uploader)
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    // Passing null, or an uploader without an upload function, returns the library to counting
    // names.
    library.hasUploader = uploader != nullptr && uploader->upload != nullptr;
    // The struct is copied, but its context pointer must stay valid for as long as the uploader is
    // in use.
    library.uploader = library.hasUploader ? *uploader : NtlUploader {};
}

void NtlShutdown(void)
{
    Library& library = TheLibrary();
    std::jthread worker;
    {
        std::lock_guard lock(library.mutex);
        // Moved out so that the join below runs without the mutex, which the worker needs in order
        // to finish.
        worker = std::move(library.worker);
        // Requested under the mutex, so the worker can't miss it between testing its condition and
        // going to sleep. With no worker running this does nothing.
        worker.request_stop();
        library.wake.notify_all();
    }
    if (worker.joinable())
        worker.join();
    std::lock_guard lock(library.mutex);
    library.requests.clear();
    library.queue.clear();
    library.orphanTextures.clear();
    // Ids start again at 1, so ids from before the shutdown must not be used afterwards.
    library.lastId = 0;
    library.lastHeadlessName = 0;
}

const NativeTextureApi* NtlLibraryApi(void)
{
    // Filled by position, so the order must match the fields of NativeTextureApi; several share a
    // signature, and a swap would still compile.
    static const NativeTextureApi api
        = { SetLogCallback, GetRenderEventFunc, GetDeleteTextureFunc, EnqueueBytes, EnqueueFile,
              IsRequestDone, GetRequestTexId, GetRequestWidth, GetRequestHeight, CancelRequest, FreeRequest };
    return &api;
}

} // extern "C"
