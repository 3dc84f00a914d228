/*
 * Plays back scripted imports without parsing a model. A load request is recorded, matched to a
 * script by its file name and stored as a small state machine with a stage and a frame countdown.
 * A hook at the start of the frame ticks the stored loads, and a load whose countdown runs out
 * moves through progress, loaded and materialsReady, or straight to failed. A load leaves the map
 * before its final callback, so the pending count no longer includes it by then.
 */
#include "engine/testing/FakeModelImporter.h"

#include "engine/core/LogSink.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/Thread.h"

#include <stdexcept>

namespace engine {

namespace {

std::exception_ptr MakeError(const std::string& message)
{
    return std::make_exception_ptr(std::runtime_error(message));
}

} // namespace

FakeModelImporter::FakeModelImporter() = default;

FakeModelImporter::~FakeModelImporter()
{
    // The hook's lambda holds this, so it must not outlive the importer.
    if (_hook)
        FrameLoop::RemovePhaseHook(_hook);
}

void FakeModelImporter::SetModel(
    const std::string& fileName, std::function<void(SceneObject& root)> build, FrameDelays delays)
{
    // Scripting a name again replaces its earlier script; loads already started keep the copy they
    // took.
    _scripts[fileName] = Script { std::move(build), std::nullopt, std::nullopt, delays };
}

void FakeModelImporter::SetModel(const std::string& fileName, ModelData data, FrameDelays delays)
{
    _scripts[fileName] = Script { {}, std::move(data), std::nullopt, delays };
}

void FakeModelImporter::SetError(const std::string& fileName, std::string message, FrameDelays delays)
{
    _scripts[fileName] = Script { {}, std::nullopt, std::move(message), delays };
}

ImportHandle FakeModelImporter::LoadFromMemory(std::vector<uint8_t> bytes, std::string fileName,
    std::string extensionHint, ImportOptions options, std::any userData, ImportCallbacks callbacks)
{
    if (!CheckMainThread("ModelImporter::LoadFromMemory"))
        return {};
    // Only the size of the bytes is used; their content is dropped and the scripted model stands
    // in for it.
    return Start(std::move(fileName), NormalizeExtension(extensionHint), bytes.size(), std::move(options),
        std::move(userData), std::move(callbacks), Call::Kind::LoadFromMemory);
}

ImportHandle FakeModelImporter::LoadFromFile(
    const std::filesystem::path& path, ImportOptions options, std::any userData, ImportCallbacks callbacks)
{
    if (!CheckMainThread("ModelImporter::LoadFromFile"))
        return {};
    // The script key is the whole path string, so a model scripted as "a.glb" is not found for
    // "models/a.glb". The file is not opened, and its byte count is given as 0.
    return Start(path.string(), NormalizeExtension(path.extension().string()), 0, std::move(options),
        std::move(userData), std::move(callbacks), Call::Kind::LoadFromFile);
}

ImportHandle FakeModelImporter::Start(std::string fileName, const std::string& extension, size_t byteCount,
    ImportOptions options, std::any userData, ImportCallbacks callbacks, Call::Kind kind)
{
    // Ids count up from 1 and are not reused, so a stale handle cannot reach a later load.
    const ImportHandle handle { ++_lastId };
    _calls.push_back(Call { kind, handle, fileName, extension, byteCount, options });
    Load load;
    load.handle = handle;
    load.context.fileName = fileName;
    load.context.userData = std::move(userData);
    load.callbacks = std::move(callbacks);
    auto found = _scripts.find(fileName);
    if (found != _scripts.end())
        load.script = found->second;
    else
        load.script.error = "No model scripted for [" + fileName + "]";
    // A refusal by the input check wins over whatever was scripted, even a scripted error, but
    // keeps that script's failed delay.
    if (auto refused = CheckInput(options, extension, static_cast<int64_t>(byteCount)))
        load.script.error = *refused;
    load.options = std::move(options);
    // With no progress steps the load starts at Loaded, because the Progress stage reads a step
    // without checking that there is one.
    load.stage
        = load.script.error ? Stage::Failed : (_progressSteps.empty() ? Stage::Loaded : Stage::Progress);
    const FrameDelays& delays = load.script.delays;
    load.countdown
        = load.script.error ? delays.failed : (_progressSteps.empty() ? delays.loaded : delays.progress);
    // Even a zero delay reports at a phase 0, never inside the call that started the load.
    load.countdown = std::max(load.countdown, 1);
    _loads.emplace(handle.id, std::move(load));
    // The hook is added by the first load and then stays until the destructor, even while no loads
    // are pending.
    if (!_hook)
        _hook = FrameLoop::AddPhaseHook(
            Phase::Begin, [this] { Tick(); }, 100);
    return handle;
}

void FakeModelImporter::Cancel(ImportHandle handle)
{
    if (!CheckMainThread("ModelImporter::Cancel"))
        return;
    _calls.push_back(Call { Call::Kind::Cancel, handle, {}, {}, 0, {} });
    auto found = _loads.find(handle.id);
    if (found == _loads.end())
        return;
    // A root exists here only if the load has reached loaded and still waits for materialsReady;
    // cancelling then takes the built objects away too.
    if (auto* root = found->second.context.root.get())
        DestroyImmediate(*root);
    _loads.erase(found);
}

void FakeModelImporter::Tick()
{
    // Callbacks can add and remove loads while this runs, so it walks a copy of the ids. A load
    // started from a callback gets its first countdown step on the next tick.
    std::vector<uint64_t> ids;
    for (const auto& [id, load] : _loads)
        ids.push_back(id);
    for (uint64_t id : ids) {
        // The load may already have erased itself or been cancelled; erasing a missing id does
        // nothing.
        if (!Advance(id))
            _loads.erase(id);
    }
}

bool FakeModelImporter::Advance(uint64_t id)
{
    // Callbacks may cancel this load or start others: look the load up again after each one.
    auto current = [this, id]() -> Load* {
        auto found = _loads.find(id);
        return found == _loads.end() ? nullptr : &found->second;
    };
    Load* load = current();
    if (!load)
        return false;
    if (--load->countdown > 0)
        return true;
    // A following delay of 0 keeps the loop going within the same frame. With the default steps
    // and delays of 1, progress 0.5, progress 1, loaded and materialsReady come on ticks 1, 2, 3
    // and 4; with loaded at 0, progress 1 and loaded share tick 2.
    while (load && load->countdown <= 0) {
        // An owner that was given and has since gone ends the load silently: no callback runs, and
        // a root already built is destroyed.
        if (load->callbacks.owner.wasSet() && !load->callbacks.owner) {
            if (auto* root = load->context.root.get())
                DestroyImmediate(*root);
            return false;
        }
        const FrameDelays& delays = load->script.delays;
        switch (load->stage) {
        case Stage::Failed: {
            // The error and the callback are copied out first, since the erase destroys the load
            // they come from.
            ImportError error { *load->script.error, MakeError(*load->script.error), load->context };
            auto failed = load->callbacks.failed;
            _loads.erase(id);
            if (failed)
                FrameLoop::RunGuarded("ModelImporter failed", [&] { failed(error); });
            return false;
        }
        case Stage::Progress: {
            const float value = _progressSteps[load->progressIndex++];
            const bool last = load->progressIndex >= _progressSteps.size();
            // Stage and countdown are set before the callback, which may cancel the load and leave
            // this pointer dangling.
            load->stage = last ? Stage::Loaded : Stage::Progress;
            load->countdown = last ? delays.loaded : delays.progress;
            if (auto progress = load->callbacks.progress) {
                const ImportContext context = load->context;
                FrameLoop::RunGuarded("ModelImporter progress", [&] { progress(context, value); });
            }
            break;
        }
        case Stage::Loaded: {
            const std::string rootName = ModelBuilder::RootNameFor(load->context.fileName);
            if (load->script.data) {
                load->built = ModelBuilder::Build(*load->script.data, rootName, load->options);
            } else {
                // The batch covers the creation of the root and the scripted builder, and closes
                // before loaded is reported.
                CreationBatch batch;
                SceneObject& root = Scene::Current().CreateObject(rootName);
                load->built.root = Ref<SceneObject>(root);
                if (load->script.build)
                    load->script.build(root);
            }
            // From here on Cancel and the owner check can find the root to destroy it.
            load->context.root = load->built.root;
            load->stage = Stage::MaterialsReady;
            load->countdown = delays.materialsReady;
            if (auto loaded = load->callbacks.loaded) {
                const ImportContext context = load->context;
                FrameLoop::RunGuarded("ModelImporter loaded", [&] { loaded(context); });
            }
            break;
        }
        case Stage::MaterialsReady: {
            // Textures go on before the callback; a model made by a builder function has none to
            // apply here.
            if (load->script.data)
                ModelBuilder::ApplyTextures(load->built, *load->script.data, load->options);
            const ImportContext context = load->context;
            auto materialsReady = load->callbacks.materialsReady;
            _loads.erase(id);
            if (materialsReady)
                FrameLoop::RunGuarded("ModelImporter materialsReady", [&] { materialsReady(context); });
            return false;
        }
        }
        load = current();
    }
    // True means the load still waits for a later frame; null means a callback cancelled it.
    return load != nullptr;
}

FakeModelImporter& FakeModelImporter::Install()
{
    auto fake = std::make_unique<FakeModelImporter>();
    // The reference is taken before ownership moves away, and is valid only while the installed
    // importer lives.
    FakeModelImporter& installed = *fake;
    ModelImporter::Install(std::move(fake));
    return installed;
}

} // namespace engine
