#pragma once

#include "engine/model/ModelImporter.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The ModelImporter on assimp. Each load parses on its own worker thread into plain ModelData and
// hands it over through the inbox; the scene objects are built on the main thread. Cancelling stops
// the parser at its next progress report; the importer's destruction joins every worker.
class AssimpImporter : public ModelImporter {
public:
    AssimpImporter();
    ~AssimpImporter() override;

    ImportHandle LoadFromMemory(std::vector<uint8_t> bytes, std::string fileName, std::string extensionHint,
        ImportOptions options, std::any userData, ImportCallbacks callbacks) override;
    ImportHandle LoadFromFile(const std::filesystem::path& path, ImportOptions options, std::any userData,
        ImportCallbacks callbacks) override;
    void Cancel(ImportHandle handle) override;
    int32_t pendingCount() const override { return static_cast<int32_t>(_jobs.size()); }

    // Makes an AssimpImporter the live engine's importer (main() on the desktop).
    static void Install();

    struct Job;

private:
    ImportHandle Start(std::shared_ptr<Job> job);
    void Finish(uint64_t id);
    std::shared_ptr<Job> Find(uint64_t id) const;
    void Report(uint64_t id, float progress);
    void Deliver(uint64_t id, std::shared_ptr<struct ModelData> data);
    void DeliverMaterials(uint64_t id, std::shared_ptr<struct ModelData> data);
    void Fail(uint64_t id, std::string message, std::exception_ptr inner);
    // False when the load's owner died (the load is then cancelled).
    bool OwnerAlive(uint64_t id);
    void PruneWorkers();

    // --- Main thread only.
    std::map<uint64_t, std::shared_ptr<Job>> _jobs;
    std::map<uint64_t, std::jthread> _threads;
    uint64_t _lastId { 0 };
    // Workers of loads that ended; joined once they are done, or at destruction.
    std::vector<std::pair<std::shared_ptr<Job>, std::jthread>> _workers;
};

} // namespace engine
