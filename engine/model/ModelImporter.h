#pragma once

#include "engine/core/Ref.h"

#include <any>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class TextureMapper;

// What a load may do and accept. Model files are untrusted: anything outside these bounds fails.
struct ImportOptions {
    // A material is drawn transparent when its texture has a pixel with alpha below 1.
    bool detectTransparency { true };
    // A mesh Collider on every object that draws a mesh.
    bool makeColliders { false };
    // Lower-case extensions without the dot; anything else is refused before parsing.
    std::vector<std::string> allowedExtensions { "fbx", "obj", "gltf", "glb", "dae", "3ds", "stl", "ply" };
    // Largest model file accepted.
    int64_t maxBytes { 256LL * 1024 * 1024 };
    // Largest vertex count over all meshes.
    int64_t maxVertices { 4LL * 1024 * 1024 };
    // Asked for each texture the importer cannot decode itself (null: such textures stay unset).
    std::shared_ptr<TextureMapper> textureMapper;
};

// Handed to every callback of a load.
struct ImportContext {
    std::string fileName;
    std::any userData;
    // The model's root once loaded (null before, and after Cancel).
    Ref<SceneObject> root;
};

struct ImportError {
    std::string message;
    // The underlying failure (the parser's message, the I/O error); never null.
    std::exception_ptr inner;
    std::optional<ImportContext> context;
};

// All run on the main thread at phase 0, in this order: progress (0..1, never decreasing), loaded
// (the hierarchy exists and its root is active in the current scene), materialsReady (textures are
// assigned); or failed, after which nothing comes. An unset callback is skipped. With an owner set,
// callbacks stop the moment it is destroyed.
struct ImportCallbacks {
    std::function<void(const ImportContext&, float)> progress;
    std::function<void(const ImportContext&)> loaded;
    std::function<void(const ImportContext&)> materialsReady;
    std::function<void(const ImportError&)> failed;
    Ref<Object> owner;
};

struct ImportHandle {
    uint64_t id { 0 };
    bool valid() const { return id != 0; }
    friend bool operator==(ImportHandle, ImportHandle) = default;
};

// Loads model files into scene hierarchies asynchronously. The installed importer (the assimp one on
// the desktop) is reached through Instance(); without one it is a fresh one from the fallback: a test
// program's scripted fake (engine/testing), or else an importer that fails every load. Main thread only; the importer belongs to the live Engine and is shut down with it.
class ModelImporter {
public:
    virtual ~ModelImporter();

    // The bytes are taken over; fileName names the model (the root is named after it) and
    // extensionHint (without the dot, any case) picks the format.
    virtual ImportHandle LoadFromMemory(std::vector<uint8_t> bytes, std::string fileName,
        std::string extensionHint, ImportOptions options, std::any userData, ImportCallbacks callbacks)
        = 0;
    // Reads the file off the main thread, then as LoadFromMemory with the file's name and extension.
    virtual ImportHandle LoadFromFile(const std::filesystem::path& path, ImportOptions options,
        std::any userData, ImportCallbacks callbacks)
        = 0;
    // No callback of the load comes after this; a root it already made is destroyed. Unknown or
    // finished handles are ignored.
    virtual void Cancel(ImportHandle handle) = 0;
    // Loads not yet finished, failed or cancelled.
    virtual int32_t pendingCount() const = 0;

    static ModelImporter& Instance();
    // Replaces the importer of the live Engine (null: back to a fresh one from the fallback).
    static void Install(std::unique_ptr<ModelImporter> importer);
    using Maker = std::function<std::unique_ptr<ModelImporter>()>;
    // For every engine of the process; null goes back to the importer that fails every load.
    static void SetFallback(Maker maker);

    // Shared checks for implementations: the extension is allowed (lower-cased, without dot) and
    // the size is within bounds; else the reason.
    static std::optional<std::string> CheckInput(
        const ImportOptions& options, const std::string& extension, int64_t size);
    static std::string NormalizeExtension(std::string extension);
};

} // namespace engine
