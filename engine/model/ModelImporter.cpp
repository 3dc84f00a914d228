/*
 * Keeps one process-wide importer tied to the live Engine, with a stand-by that fails its loads
 * when no other importer is supplied. Instance and Install hand new importers to Adopt, which
 * swaps them in, records the Engine and hooks its shutdown to release the importer. MakeFallback
 * chooses between the registered maker and the failing importer, whose loads wait in a queue until
 * a frame hook reports them. Instance compares the recorded Engine with the current one, so an
 * importer is not carried over to another Engine.
 */
#include "engine/model/ModelImporter.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/text/Ascii.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

struct ImporterState {
    std::unique_ptr<ModelImporter> importer;
    // The engine the importer belongs to: a later engine starts with a fresh fake.
    Engine* engine { nullptr };
};

ImporterState& State()
{
    static ImporterState state;
    return state;
}

void Adopt(std::unique_ptr<ModelImporter> importer)
{
    ImporterState& state = State();
    auto* engine = Engine::instance();
    // One shutdown hook per Engine is enough, because it releases whatever importer is current by
    // then. Replacing a live importer of the same Engine therefore adds none; a changed Engine or
    // an empty state needs a new one.
    const bool hookNeeded = state.engine != engine || !state.importer;
    // The old importer goes first: its workers are joined before the new one takes over.
    state.importer.reset();
    state.importer = std::move(importer);
    state.engine = engine;
    if (engine && hookNeeded) {
        engine->AddShutdownHook([engine] {
            ImporterState& current = State();
            // Once another Engine has taken over the state, this hook leaves it alone and the
            // newer importer survives.
            if (current.engine == engine) {
                current.importer.reset();
                current.engine = nullptr;
            }
        });
    }
}

ModelImporter::Maker& Fallback()
{
    static ModelImporter::Maker maker;
    return maker;
}

// The importer when no back end installed one: every load fails at the next phase 0 with the reason.
class UnavailableImporter final : public ModelImporter {
public:
    ~UnavailableImporter() override
    {
        if (_hook)
            FrameLoop::RemovePhaseHook(_hook);
    }

    // The bytes and options are dropped, since the load fails whatever they hold.
    ImportHandle LoadFromMemory(std::vector<uint8_t>, std::string fileName, std::string, ImportOptions,
        std::any userData, ImportCallbacks callbacks) override
    {
        if (!CheckMainThread("ModelImporter::LoadFromMemory"))
            return {};
        return Queue(std::move(fileName), std::move(userData), std::move(callbacks));
    }
    ImportHandle LoadFromFile(const std::filesystem::path& path, ImportOptions, std::any userData,
        ImportCallbacks callbacks) override
    {
        if (!CheckMainThread("ModelImporter::LoadFromFile"))
            return {};
        return Queue(path.string(), std::move(userData), std::move(callbacks));
    }
    void Cancel(ImportHandle handle) override
    {
        if (!CheckMainThread("ModelImporter::Cancel"))
            return;
        std::erase_if(_loads, [handle](const Load& load) { return load.handle == handle; });
    }
    int32_t pendingCount() const override { return static_cast<int32_t>(_loads.size()); }

private:
    struct Load {
        ImportHandle handle;
        ImportContext context;
        ImportCallbacks callbacks;
    };

    ImportHandle Queue(std::string fileName, std::any userData, ImportCallbacks callbacks)
    {
        // Ids start at 1, because 0 marks an invalid handle.
        const ImportHandle handle { ++_lastId };
        _loads.push_back({ handle, ImportContext { std::move(fileName), std::move(userData), {} },
            std::move(callbacks) });
        // Added with the first load and kept until the destructor removes it: the hook captures
        // this, so it must not outlive the importer.
        if (!_hook)
            _hook = FrameLoop::AddPhaseHook(Phase::Begin, [this] { FailAll(); }, 100);
        return handle;
    }

    void FailAll()
    {
        // A callback may start or cancel loads: the ones queued now fail, later ones next frame.
        std::vector<Load> due;
        due.swap(_loads);
        for (auto& load : due) {
            // An owner that was never set does not silence the callback; one that was set and has
            // since been destroyed does.
            if (load.callbacks.owner.wasSet() && !load.callbacks.owner)
                continue;
            const std::string message = "No model importer: [" + load.context.fileName + "] is not loaded";
            ImportError error { message, std::make_exception_ptr(std::runtime_error(message)), load.context };
            if (auto failed = load.callbacks.failed)
                FrameLoop::RunGuarded("ModelImporter failed", [&] { failed(error); });
        }
    }

    std::vector<Load> _loads;
    uint64_t _lastId { 0 };
    HookId _hook { 0 };
};

// Never returns null: an unset maker and a maker that returns null both end in the failing
// importer, so Instance can dereference the result.
std::unique_ptr<ModelImporter> MakeFallback()
{
    if (const auto& maker = Fallback()) {
        if (auto importer = maker())
            return importer;
    }
    return std::make_unique<UnavailableImporter>();
}

} // namespace

ModelImporter::~ModelImporter() = default;

void ModelImporter::SetFallback(Maker maker)
{
    Fallback() = std::move(maker);
}

ModelImporter& ModelImporter::Instance()
{
    ImporterState& state = State();
    if (!state.importer || state.engine != Engine::instance())
        Adopt(MakeFallback());
    return *State().importer;
}

void ModelImporter::Install(std::unique_ptr<ModelImporter> importer)
{
    Adopt(importer ? std::move(importer) : MakeFallback());
}

std::string ModelImporter::NormalizeExtension(std::string extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.erase(extension.begin());
    return ToLowerAscii(extension);
}

std::optional<std::string> ModelImporter::CheckInput(
    const ImportOptions& options, const std::string& extension, int64_t size)
{
    const std::string normalized = NormalizeExtension(extension);
    const auto& allowed = options.allowedExtensions;
    // Allowed entries are compared as they stand, so they must be lower case without a dot. With
    // the default list ".FBX" becomes "fbx" and passes; an empty extension is refused whatever the
    // list holds.
    if (normalized.empty() || std::find(allowed.begin(), allowed.end(), normalized) == allowed.end())
        return "Model format [" + normalized + "] is not allowed";
    if (size > options.maxBytes)
        return "Model file of " + std::to_string(size) + " bytes is over the limit of "
            + std::to_string(options.maxBytes);
    return std::nullopt;
}

} // namespace engine
