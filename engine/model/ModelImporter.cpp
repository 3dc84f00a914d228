#include "engine/model/ModelImporter.h"

#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/model/FakeModelImporter.h"

#include <algorithm>
#include <cctype>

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
    const bool hookNeeded = state.engine != engine || !state.importer;
    // The old importer goes first: its workers are joined before the new one takes over.
    state.importer.reset();
    state.importer = std::move(importer);
    state.engine = engine;
    if (engine && hookNeeded) {
        engine->AddShutdownHook([engine] {
            ImporterState& current = State();
            if (current.engine == engine) {
                current.importer.reset();
                current.engine = nullptr;
            }
        });
    }
}

} // namespace

ModelImporter::~ModelImporter() = default;

ModelImporter& ModelImporter::Instance()
{
    ImporterState& state = State();
    if (!state.importer || state.engine != Engine::instance())
        Adopt(std::make_unique<FakeModelImporter>());
    return *State().importer;
}

void ModelImporter::Install(std::unique_ptr<ModelImporter> importer)
{
    Adopt(importer ? std::move(importer) : std::make_unique<FakeModelImporter>());
}

std::string ModelImporter::NormalizeExtension(std::string extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.erase(extension.begin());
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return extension;
}

std::optional<std::string> ModelImporter::CheckInput(
    const ImportOptions& options, const std::string& extension, int64_t size)
{
    const std::string normalized = NormalizeExtension(extension);
    const auto& allowed = options.allowedExtensions;
    if (normalized.empty() || std::find(allowed.begin(), allowed.end(), normalized) == allowed.end())
        return "Model format [" + normalized + "] is not allowed";
    if (size > options.maxBytes)
        return "Model file of " + std::to_string(size) + " bytes is over the limit of "
            + std::to_string(options.maxBytes);
    return std::nullopt;
}

} // namespace engine
