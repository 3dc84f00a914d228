#pragma once

#include "engine/core/FrameLoop.h"
#include "engine/model/ModelBuilder.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelImporter.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Frames the fake waits before each callback (0: the same frame as the callback before).
struct ImportFrameDelays {
    int32_t progress { 1 }; // before each progress report
    int32_t loaded { 1 };
    int32_t materialsReady { 1 };
    int32_t failed { 1 };
};

// The importer of headless runs and tests. Each file name is scripted with a hierarchy (a builder
// that fills the root, or a ModelData) or an error; callbacks come at phase 0 after the scripted
// number of frames each (0: in the same frame as the one before). Every call is recorded. A file
// nobody scripted fails. Main thread only.
class FakeModelImporter : public ModelImporter {
public:
    using FrameDelays = ImportFrameDelays;
    struct Call {
        enum class Kind { LoadFromMemory, LoadFromFile, Cancel };
        Kind kind { Kind::LoadFromMemory };
        ImportHandle handle;
        std::string fileName;
        std::string extension;
        size_t byteCount { 0 };
        ImportOptions options;
    };

    FakeModelImporter();
    ~FakeModelImporter() override;

    // The builder gets the root (named after the file) inside the build's creation batch.
    void SetModel(
        const std::string& fileName, std::function<void(SceneObject& root)> build, FrameDelays delays = {});
    void SetModel(const std::string& fileName, ModelData data, FrameDelays delays = {});
    void SetError(const std::string& fileName, std::string message, FrameDelays delays = {});
    // Progress values reported before loaded (default 0.5 then 1).
    void SetProgressSteps(std::vector<float> steps) { _progressSteps = std::move(steps); }

    const std::vector<Call>& calls() const { return _calls; }

    ImportHandle LoadFromMemory(std::vector<uint8_t> bytes, std::string fileName, std::string extensionHint,
        ImportOptions options, std::any userData, ImportCallbacks callbacks) override;
    ImportHandle LoadFromFile(const std::filesystem::path& path, ImportOptions options, std::any userData,
        ImportCallbacks callbacks) override;
    void Cancel(ImportHandle handle) override;
    int32_t pendingCount() const override { return static_cast<int32_t>(_loads.size()); }

    // Installs a fresh fake as the live engine's importer and returns it.
    static FakeModelImporter& Install();

private:
    struct Script {
        std::function<void(SceneObject&)> build;
        std::optional<ModelData> data;
        std::optional<std::string> error;
        FrameDelays delays;
    };
    enum class Stage { Progress, Loaded, MaterialsReady, Failed };
    struct Load {
        ImportHandle handle;
        ImportContext context;
        ImportOptions options;
        ImportCallbacks callbacks;
        Script script;
        Stage stage { Stage::Progress };
        size_t progressIndex { 0 };
        int32_t countdown { 0 };
        ModelBuilder::Result built;
    };

    ImportHandle Start(std::string fileName, const std::string& extension, size_t byteCount,
        ImportOptions options, std::any userData, ImportCallbacks callbacks, Call::Kind kind);
    void Tick();
    // Runs the load's due stages; false when it is over.
    bool Advance(uint64_t id);

    std::map<std::string, Script> _scripts;
    std::vector<float> _progressSteps { 0.5f, 1.0f };
    std::map<uint64_t, Load> _loads;
    std::vector<Call> _calls;
    uint64_t _lastId { 0 };
    HookId _hook { 0 };
};

} // namespace engine
