#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/model/AnimationPlayer.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// A parsed model in the engine's own terms (left-handed, Y up, clockwise fronts), made by a parser
// off the main thread and turned into scene objects by ModelBuilder on it. Plain data: no engine
// object lives in it, so a worker may fill it and hand it over whole.
struct ModelTexture {
    std::string fileName; // as the model names it (may be empty for embedded ones)
    std::string formatHint; // "png", "jpg", "tif", ... lower case; empty when unknown
    std::vector<uint8_t> bytes; // the encoded file, or rgbaPixels when width > 0
    int32_t width { 0 }; // > 0: bytes hold width × height RGBA8 pixels, rows bottom first
    int32_t height { 0 };
};

struct ModelMaterial {
    std::string name;
    Color color { Color::White() };
    int32_t texture { -1 }; // index into ModelData::textures
    // What the model said of a texture it could not hand over (an external file, say).
    std::string missingTexture;
};

struct ModelMesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv0;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    int32_t material { -1 };
    // Skinning: weights per vertex, and per bone the node's name and its bind pose (mesh to bone).
    std::vector<BoneWeight> boneWeights;
    std::vector<std::string> boneNodes;
    std::vector<Mat4> bindPoses;
};

struct ModelNode {
    std::string name;
    Vec3 position;
    Quat rotation { Quat::Identity() };
    Vec3 scale { Vec3::One() };
    std::vector<int32_t> meshes;
    std::vector<int32_t> children;
};

struct ModelTrack {
    std::string node;
    std::vector<Keyframe<Vec3>> positions;
    std::vector<Keyframe<Quat>> rotations;
    std::vector<Keyframe<Vec3>> scales;
};

struct ModelAnimation {
    std::string name;
    float duration { 0.0f }; // seconds
    std::vector<ModelTrack> tracks;
};

struct ModelData {
    std::vector<ModelNode> nodes; // nodes[0] is the top node
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTexture> textures;
    std::vector<ModelAnimation> animations;
    // The model file's folder, where a texture mapper may look for external textures (empty for a
    // model loaded from memory).
    std::filesystem::path baseDirectory;
};

} // namespace engine
