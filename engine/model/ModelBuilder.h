#pragma once

#include "engine/core/Ref.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelImporter.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;
class SceneObject;

// Turns a ModelData into scene objects, on the main thread. Build makes the hierarchy (a root named
// after the file, an object per node with its local pose, a renderer per mesh, colliders when asked,
// and an AnimationPlayer on the root when there are clips) with untextured materials; ApplyTextures
// then decodes the textures and gives them to the materials.
class ModelBuilder {
public:
    struct Result {
        Ref<SceneObject> root;
        // Per ModelData material, the engine material the renderers share.
        std::vector<std::shared_ptr<Material>> materials;
    };

    // The root is an active root of the current scene; every component is created before this returns.
    static Result Build(const ModelData& data, const std::string& rootName, const ImportOptions& options);
    // Textures that are neither PNG nor JPEG go through the options' texture mapper when there is
    // one; what stays undecoded leaves its material untextured, with a Warning.
    static void ApplyTextures(const Result& result, const ModelData& data, const ImportOptions& options);
    // The file name without its directories: what a root is called.
    static std::string RootNameFor(const std::string& fileName);
};

} // namespace engine
