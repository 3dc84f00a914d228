/*
 * Runs each model load as a job with its own worker thread. The worker reads, checks and parses
 * the file, then posts progress, data or failure to the main thread, where the objects are built
 * and the callbacks run. Posted items carry only the load's id and look the job up again, so one
 * that arrives after the load has ended does nothing. Success, failure and cancelling all end in
 * Finish, which sets the thread aside to be joined later.
 */
#include "engine/backend/assimp/AssimpImporter.h"

#include "engine/backend/assimp/AssimpScene.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/Inbox.h"
#include "engine/core/LogSink.h"
#include "engine/core/Objects.h"
#include "engine/core/Thread.h"
#include "engine/model/ModelBuilder.h"

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace engine {

// Held by shared_ptr from the maps and from the worker's lambda, so a job stays valid for its
// worker after Finish has dropped it from _jobs.
struct AssimpImporter::Job {
    // --- Set before the worker starts; read-only afterwards.
    uint64_t id { 0 };
    std::vector<uint8_t> bytes; // the worker takes them over
    std::filesystem::path path; // set for LoadFromFile: the worker reads it
    std::string extension;
    ImportOptions options;
    // The inbox target of this load's items: destroying it drops whatever is still queued.
    Ref<Object> sessionRef;

    // --- Main thread only.
    std::unique_ptr<Object> session;
    ImportContext context;
    ImportCallbacks callbacks;
    // Below zero so that the first report, 0.0, counts as an advance in Report.
    float reported { -1.0f };
    ModelBuilder::Result built;

    // --- Shared.
    std::atomic<bool> cancelled { false };
    // Set as the worker's last action; PruneWorkers joins only threads that have got this far.
    std::atomic<bool> done { false };
};

namespace {

std::vector<uint8_t> ReadModelFile(const std::filesystem::path& path, int64_t maxBytes)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw std::runtime_error("Model file cannot be read [" + path.string() + "]: " + error.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<int64_t>(size) > maxBytes)
        throw std::runtime_error("Model file of " + std::to_string(size) + " bytes is over the limit of "
            + std::to_string(maxBytes));
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank since its size was taken gives a short read, which fails here too.
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw std::runtime_error("Model file cannot be read [" + path.string() + "]");
    return bytes;
}

// The worker's road to the main thread: items for a cancelled load are dropped with its session.
void PostFromWorker(const AssimpImporter::Job& job, std::function<void()> action)
{
    Inbox::Post(job.sessionRef, std::move(action));
}

} // namespace

AssimpImporter::AssimpImporter() = default;

AssimpImporter::~AssimpImporter()
{
    // Every job is flagged and loses its session before any join, so the workers wind down
    // together and no queued item calls into the importer once it is gone.
    for (auto& [id, job] : _jobs) {
        job->cancelled = true;
        job->session.reset();
    }
    _jobs.clear();
    // Joined here (each stops at its parser's next progress report).
    _threads.clear();
    _workers.clear();
}

void AssimpImporter::Install()
{
    ModelImporter::Install(std::make_unique<AssimpImporter>());
}

ImportHandle AssimpImporter::LoadFromMemory(std::vector<uint8_t> bytes, std::string fileName,
    std::string extensionHint, ImportOptions options, std::any userData, ImportCallbacks callbacks)
{
    if (!CheckMainThread("ModelImporter::LoadFromMemory"))
        return {};
    auto job = std::make_shared<Job>();
    job->bytes = std::move(bytes);
    job->extension = NormalizeExtension(std::move(extensionHint));
    job->options = std::move(options);
    job->context.fileName = std::move(fileName);
    job->context.userData = std::move(userData);
    job->callbacks = std::move(callbacks);
    return Start(std::move(job));
}

ImportHandle AssimpImporter::LoadFromFile(
    const std::filesystem::path& path, ImportOptions options, std::any userData, ImportCallbacks callbacks)
{
    if (!CheckMainThread("ModelImporter::LoadFromFile"))
        return {};
    auto job = std::make_shared<Job>();
    job->path = path;
    job->extension = NormalizeExtension(path.extension().string());
    job->options = std::move(options);
    job->context.fileName = path.string();
    job->context.userData = std::move(userData);
    job->callbacks = std::move(callbacks);
    return Start(std::move(job));
}

ImportHandle AssimpImporter::Start(std::shared_ptr<Job> job)
{
    // Besides the destructor, this is the one place where ended workers are joined, so they wait
    // in _workers until the next load starts.
    PruneWorkers();
    job->id = ++_lastId;
    job->session = std::make_unique<Object>("ModelImport " + job->context.fileName);
    job->sessionRef = Ref<Object>(*job->session);
    const uint64_t id = job->id;
    _jobs.emplace(id, job);
    _threads.emplace(id, std::jthread([this, job] {
        try {
            if (!job->path.empty())
                job->bytes = ReadModelFile(job->path, job->options.maxBytes);
            // Runs on the worker for both kinds of load, so a refused input reaches the caller
            // through the failed callback and not from the Load call.
            if (auto refused
                = CheckInput(job->options, job->extension, static_cast<int64_t>(job->bytes.size())))
                throw std::runtime_error(*refused);
            const uint64_t loadId = job->id;
            PostFromWorker(*job, [this, loadId] { Report(loadId, 0.0f); });
            float posted = 0.0f;
            auto data = std::make_shared<ModelData>(ParseModel(
                job->bytes, job->extension, job->options, [this, &job, &posted, loadId](float value) {
                    if (job->cancelled)
                        return false;
                    // Parsing fills the range up to 0.8 and Deliver reports the rest. Posts are at
                    // least 0.05 apart to spare the inbox: a parser value of 0.05 scales to 0.04
                    // and is held back, 0.07 scales to 0.056 and is posted.
                    const float scaled = 0.8f * value;
                    if (scaled >= posted + 0.05f) {
                        posted = scaled;
                        PostFromWorker(*job, [this, loadId, scaled] { Report(loadId, scaled); });
                    }
                    return true;
                }));
            // The job lives on through the main thread steps, so the file's bytes are released as
            // soon as they are parsed.
            job->bytes.clear();
            job->bytes.shrink_to_fit();
            if (!job->path.empty())
                data->baseDirectory = job->path.parent_path();
            if (!job->cancelled)
                PostFromWorker(*job, [this, loadId, data] { Deliver(loadId, data); });
        } catch (...) {
            // After a cancel the id is no longer in _jobs, so Fail stops at its first check and
            // reports nothing.
            PostFromWorker(*job, [this, id = job->id, message = ExceptionText(), inner = std::current_exception()] {
                Fail(id, message, inner);
            });
        }
        job->done = true;
    }));
    return ImportHandle { id };
}

std::shared_ptr<AssimpImporter::Job> AssimpImporter::Find(uint64_t id) const
{
    auto found = _jobs.find(id);
    return found == _jobs.end() ? nullptr : found->second;
}

bool AssimpImporter::OwnerAlive(uint64_t id)
{
    auto job = Find(id);
    if (!job)
        return false;
    // A load that never named an owner goes on; one whose owner was set and has died is cancelled.
    if (!job->callbacks.owner.wasSet() || job->callbacks.owner)
        return true;
    Cancel(ImportHandle { id });
    return false;
}

void AssimpImporter::Report(uint64_t id, float progress)
{
    if (!OwnerAlive(id))
        return;
    auto job = Find(id);
    if (progress <= job->reported)
        return; // never backwards, and no repeats
    job->reported = progress;
    // The callback and context are copied because the callback may cancel this very load.
    if (auto callback = job->callbacks.progress) {
        const ImportContext context = job->context;
        FrameLoop::RunGuarded("ModelImporter progress", [&] { callback(context, progress); });
    }
}

void AssimpImporter::Deliver(uint64_t id, std::shared_ptr<ModelData> data)
{
    Report(id, 0.9f);
    // The progress callback above may have cancelled the load, so it is checked again before the
    // costly build.
    if (!OwnerAlive(id))
        return;
    auto job = Find(id);
    try {
        job->built
            = ModelBuilder::Build(*data, ModelBuilder::RootNameFor(job->context.fileName), job->options);
    } catch (const std::exception& error) {
        Fail(id, error.what(), std::current_exception());
        return;
    }
    // Set before the last report, so the 1.0 progress call and the loaded callback both carry the
    // root.
    job->context.root = job->built.root;
    Report(id, 1.0f);
    // Cancelling inside a callback removes the job and destroys the root, so the load is looked up
    // after each one.
    if (!Find(id))
        return;
    if (auto callback = job->callbacks.loaded) {
        const ImportContext context = job->context;
        FrameLoop::RunGuarded("ModelImporter loaded", [&] { callback(context); });
    }
    if (!Find(id))
        return;
    // Textures are decoded a frame later, so the hierarchy shows up before the slower part.
    Inbox::Post(job->sessionRef, [this, id, data] { DeliverMaterials(id, data); });
}

void AssimpImporter::DeliverMaterials(uint64_t id, std::shared_ptr<ModelData> data)
{
    if (!OwnerAlive(id))
        return;
    auto job = Find(id);
    // The root may have been destroyed since the loaded callback; the textures are then skipped,
    // but materialsReady is still called.
    if (job->built.root)
        ModelBuilder::ApplyTextures(job->built, *data, job->options);
    const ImportContext context = job->context;
    auto callback = job->callbacks.materialsReady;
    // Finishing first means the load no longer counts as pending when the callback runs, hence the
    // copies above.
    Finish(id);
    if (callback)
        FrameLoop::RunGuarded("ModelImporter materialsReady", [&] { callback(context); });
}

void AssimpImporter::Fail(uint64_t id, std::string message, std::exception_ptr inner)
{
    if (!OwnerAlive(id))
        return;
    auto job = Find(id);
    LogSink::Warning("[ModelImporter] Loading [" + job->context.fileName + "] failed: " + message);
    // A failure after the build takes the built hierarchy down, and the context handed to the
    // caller no longer points to it.
    if (auto* root = job->built.root.get())
        DestroyImmediate(*root);
    job->context.root = {};
    ImportError error { std::move(message), inner, job->context };
    auto callback = job->callbacks.failed;
    Finish(id);
    if (callback)
        FrameLoop::RunGuarded("ModelImporter failed", [&] { callback(error); });
}

// Ends the load without calling any of its callbacks and destroys what was built so far. Once a
// load has finished its handle finds nothing, so a delivered model stays.
void AssimpImporter::Cancel(ImportHandle handle)
{
    if (!CheckMainThread("ModelImporter::Cancel"))
        return;
    auto job = Find(handle.id);
    if (!job)
        return;
    job->cancelled = true;
    if (auto* root = job->built.root.get())
        DestroyImmediate(*root);
    Finish(handle.id);
}

void AssimpImporter::Finish(uint64_t id)
{
    auto job = Find(id);
    if (!job)
        return;
    job->session.reset();
    _jobs.erase(id);
    auto thread = _threads.find(id);
    if (thread != _threads.end()) {
        // The thread is moved, not joined, so the main thread does not wait for a parse still
        // running. The job goes along for its done flag.
        _workers.emplace_back(job, std::move(thread->second));
        _threads.erase(thread);
    }
}

void AssimpImporter::PruneWorkers()
{
    std::erase_if(_workers, [](const auto& worker) { return worker.first->done.load(); });
}

} // namespace engine
