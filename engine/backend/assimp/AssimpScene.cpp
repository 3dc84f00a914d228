/*
 * Turns the bytes of a model file into ModelData that no longer depends on assimp. ParseModel
 * imports the scene in two passes, checks the result and its vertex count, then converts nodes,
 * meshes, materials with their embedded textures, and animations. Meshes, materials and textures
 * refer to each other by index, so each list keeps the order in which it is filled, while bones
 * and animation tracks refer to nodes by name. The assimp scene dies with the importer at the end
 * of ParseModel, so everything is copied out. Unusable input ends in an exception.
 */
#include "engine/backend/assimp/AssimpScene.h"

#include "engine/backend/assimp/TiffDecoder.h"
#include "engine/render/Texture.h"
#include "engine/text/Ascii.h"

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace engine {

namespace {

// Passes assimp's progress on to the caller's function, whose false return asks for the import to
// stop. It keeps only a reference, so the function must outlive the importer that owns this
// handler.
class ProgressRelay : public Assimp::ProgressHandler {
public:
    explicit ProgressRelay(const std::function<bool(float)>& progress)
        : _progress(progress)
    {
    }
    bool Update(float percentage) override
    {
        if (!_progress)
            return true;
        // Assimp passes a negative percentage when it does not know one; that counts as 0.
        return _progress(std::clamp(percentage < 0.0f ? 0.0f : percentage, 0.0f, 1.0f));
    }

private:
    const std::function<bool(float)>& _progress;
};

Vec3 ToVec3(const aiVector3D& v)
{
    return { v.x, v.y, v.z };
}

Quat ToQuat(const aiQuaternion& q)
{
    // Copied by name because aiQuaternion stores w first. Normalizing removes the drift left by
    // decomposition or by the file.
    return Quat { q.x, q.y, q.z, q.w }.normalized();
}

Mat4 ToMat4(const aiMatrix4x4& source)
{
    Mat4 result;
    // Each aiMatrix4x4 row is four adjacent floats, so a pointer to its first element reaches the
    // whole row: result(1, 3) is rows[1][3], which is b4, the y translation.
    const float* rows[4] = { &source.a1, &source.b1, &source.c1, &source.d1 };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            result(row, column) = rows[row][column];
    }
    return result;
}

// Appends the node and then its subtree, parent before children, so the root gets index 0. A root
// with children A and B, where A has a child C, is stored as root 0, A 1, C 2, B 3, and the root's
// children are 1 and 3.
void ConvertNodes(const aiNode& node, ModelData& data, int32_t depth)
{
    // Bounds the recursion so that a deeply nested file cannot exhaust the worker's stack. The
    // root has depth 0, so 257 levels pass.
    if (depth > 256)
        throw std::runtime_error("Model node tree is too deep");
    const auto index = static_cast<int32_t>(data.nodes.size());
    data.nodes.emplace_back();
    {
        // The reference lives only in this block: the recursion below grows data.nodes, which can
        // move the elements.
        ModelNode& target = data.nodes.back();
        target.name = node.mName.C_Str();
        aiVector3D scaling;
        aiQuaternion rotation;
        aiVector3D position;
        node.mTransformation.Decompose(scaling, rotation, position);
        target.position = ToVec3(position);
        target.rotation = ToQuat(rotation);
        target.scale = ToVec3(scaling);
        for (unsigned int mesh = 0; mesh < node.mNumMeshes; ++mesh)
            target.meshes.push_back(static_cast<int32_t>(node.mMeshes[mesh]));
    }
    for (unsigned int child = 0; child < node.mNumChildren; ++child) {
        // The recursive call appends the child first of all, so the current size is the index it
        // will get.
        const auto childIndex = static_cast<int32_t>(data.nodes.size());
        data.nodes[static_cast<size_t>(index)].children.push_back(childIndex);
        ConvertNodes(*node.mChildren[child], data, depth + 1);
    }
}

// Copies one mesh. Normals, texture coordinates, colors and bone data stay empty when the source
// has none; otherwise they have one entry per vertex.
ModelMesh ConvertMesh(const aiMesh& source)
{
    ModelMesh mesh;
    mesh.name = source.mName.C_Str();
    mesh.material = static_cast<int32_t>(source.mMaterialIndex);
    const unsigned int count = source.mNumVertices;
    mesh.positions.reserve(count);
    for (unsigned int vertex = 0; vertex < count; ++vertex)
        mesh.positions.push_back(ToVec3(source.mVertices[vertex]));
    if (source.mNormals) {
        for (unsigned int vertex = 0; vertex < count; ++vertex)
            mesh.normals.push_back(ToVec3(source.mNormals[vertex]));
    }
    if (source.mTextureCoords[0]) {
        for (unsigned int vertex = 0; vertex < count; ++vertex)
            mesh.uv0.push_back({ source.mTextureCoords[0][vertex].x, source.mTextureCoords[0][vertex].y });
    }
    if (source.mColors[0]) {
        for (unsigned int vertex = 0; vertex < count; ++vertex) {
            const aiColor4D& color = source.mColors[0][vertex];
            mesh.colors.push_back({ color.r, color.g, color.b, color.a });
        }
    }
    for (unsigned int face = 0; face < source.mNumFaces; ++face) {
        const aiFace& corners = source.mFaces[face];
        if (corners.mNumIndices != 3)
            continue; // points and lines are not drawn
        for (unsigned int corner = 0; corner < 3; ++corner) {
            // One bad index refuses the whole model, since it would point outside the vertex
            // arrays.
            if (corners.mIndices[corner] >= count)
                throw std::runtime_error("Mesh [" + mesh.name + "] has an index past its vertices");
            mesh.indices.push_back(corners.mIndices[corner]);
        }
    }
    if (source.mNumBones > 0) {
        mesh.boneWeights.resize(count);
        for (unsigned int bone = 0; bone < source.mNumBones; ++bone) {
            const aiBone& from = *source.mBones[bone];
            // Names and bind poses are added in the same order, so the bone number stored in a
            // vertex slot indexes both lists.
            mesh.boneNodes.push_back(from.mName.C_Str());
            mesh.bindPoses.push_back(ToMat4(from.mOffsetMatrix));
            for (unsigned int weight = 0; weight < from.mNumWeights; ++weight) {
                const aiVertexWeight& entry = from.mWeights[weight];
                // Unlike a bad triangle index, a weight for a vertex that does not exist is just
                // skipped.
                if (entry.mVertexId >= count)
                    continue;
                BoneWeight& slots = mesh.boneWeights[entry.mVertexId];
                // The lightest slot gives way, so at most four bones move a vertex.
                auto lightest = std::min_element(slots.weights.begin(), slots.weights.end());
                // With slots 0.4, 0.3, 0.15 and 0.05, a new weight of 0.1 replaces the 0.05. An
                // equal weight does not replace.
                if (entry.mWeight > *lightest) {
                    const auto slot = static_cast<size_t>(lightest - slots.weights.begin());
                    slots.weights[slot] = entry.mWeight;
                    slots.bones[slot] = static_cast<int32_t>(bone);
                }
            }
        }
        // Dropped weights leave a sum below 1, so the kept ones are scaled back: 0.4, 0.3, 0.15
        // and 0.1 add up to 0.95, and 0.4 becomes about 0.421. A vertex with no weight is left as
        // it is, which avoids dividing by zero.
        for (auto& slots : mesh.boneWeights) {
            float total = 0.0f;
            for (float weight : slots.weights)
                total += weight;
            if (total > 0.0f) {
                for (float& weight : slots.weights)
                    weight /= total;
            }
        }
    }
    return mesh;
}

ModelTexture ConvertTexture(const aiTexture& source)
{
    ModelTexture texture;
    texture.fileName = source.mFilename.C_Str();
    // Assimp marks an embedded image file, such as a PNG, with height 0; the width is then its
    // size in bytes.
    if (source.mHeight == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(source.pcData);
        texture.bytes.assign(bytes, bytes + source.mWidth);
        texture.formatHint = ToLowerAscii(source.achFormatHint);
        if (texture.formatHint == "jpeg")
            texture.formatHint = "jpg";
        // Judged by the content, so a TIFF under another format hint is found too.
        if (TiffDecoder::LooksLikeTiff(texture.bytes)) {
            // libtiff decodes here, on the worker, so the main thread only uploads.
            texture.formatHint = "tif";
            // On success the bytes become RGBA pixels and the size is set. On failure the file's
            // own bytes stay; the hint is "tif" either way.
            if (auto image = TiffDecoder::Decode(texture.bytes)) {
                texture.width = image->width;
                texture.height = image->height;
                texture.bytes = std::move(image->pixels);
            }
        }
        return texture;
    }
    const int64_t width = source.mWidth;
    const int64_t height = source.mHeight;
    // An oversized texture keeps its name but gets no pixels, and still takes its place in the
    // list so that indices hold. The sides are tested first, which keeps the 64-bit product from
    // overflowing.
    if (width > Texture::MaxSide || height > Texture::MaxSide || width * height > Texture::MaxPixels)
        return texture;
    texture.formatHint = "raw";
    texture.width = static_cast<int32_t>(width);
    texture.height = static_cast<int32_t>(height);
    texture.bytes.resize(static_cast<size_t>(width * height * 4));
    // Texels come top row first; ours are bottom first.
    for (int64_t row = 0; row < height; ++row) {
        for (int64_t column = 0; column < width; ++column) {
            const aiTexel& texel = source.pcData[row * width + column];
            // With width 2 and height 4, the first source texel goes to byte (3 * 2 + 0) * 4 = 24,
            // the start of the last row.
            const size_t at = static_cast<size_t>(((height - 1 - row) * width + column) * 4);
            // aiTexel stores blue first, so the channels are copied by name and not as a block.
            texture.bytes[at + 0] = texel.r;
            texture.bytes[at + 1] = texel.g;
            texture.bytes[at + 2] = texel.b;
            texture.bytes[at + 3] = texel.a;
        }
    }
    return texture;
}

void ConvertMaterials(const aiScene& scene, ModelData& data)
{
    // Keyed by the assimp texture, so one shared by several materials is converted once and they
    // all get the same index.
    std::map<const aiTexture*, int32_t> textureIndex;
    for (unsigned int index = 0; index < scene.mNumMaterials; ++index) {
        const aiMaterial& source = *scene.mMaterials[index];
        ModelMaterial material;
        aiString name;
        if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
            material.name = name.C_Str();
        aiColor4D color(1.0f, 1.0f, 1.0f, 1.0f);
        // The base color is preferred and the diffuse color is the fallback; with neither, the
        // material stays white.
        if (source.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS)
            source.Get(AI_MATKEY_COLOR_DIFFUSE, color);
        float opacity = 1.0f;
        // The lower value wins, without multiplying: alpha 0.5 with opacity 0.5 stays 0.5, so a
        // file that states the same transparency twice is not faded twice.
        if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS)
            color.a = std::min(color.a, opacity);
        material.color = { color.r, color.g, color.b, color.a };
        aiString path;
        bool hasTexture = source.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS;
        if (!hasTexture)
            hasTexture = source.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS;
        if (hasTexture) {
            if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str())) {
                auto found = textureIndex.find(embedded);
                if (found == textureIndex.end()) {
                    found = textureIndex.emplace(embedded, static_cast<int32_t>(data.textures.size())).first;
                    data.textures.push_back(ConvertTexture(*embedded));
                    // An unnamed texture takes the path used by the first material that refers to
                    // it.
                    if (data.textures.back().fileName.empty())
                        data.textures.back().fileName = path.C_Str();
                }
                material.texture = found->second;
            } else {
                material.missingTexture = path.C_Str();
            }
        }
        data.materials.push_back(std::move(material));
    }
}

void ConvertAnimations(const aiScene& scene, ModelData& data)
{
    for (unsigned int index = 0; index < scene.mNumAnimations; ++index) {
        const aiAnimation& source = *scene.mAnimations[index];
        // Key times are in ticks. A file that gives no rate is read at 25 per second, so tick 50
        // lands at 2 seconds.
        const double ticksPerSecond = source.mTicksPerSecond > 0.0 ? source.mTicksPerSecond : 25.0;
        const auto seconds
            = [ticksPerSecond](double ticks) { return static_cast<float>(ticks / ticksPerSecond); };
        ModelAnimation animation;
        animation.name
            = source.mName.length > 0 ? source.mName.C_Str() : "Animation " + std::to_string(index);
        animation.duration = seconds(source.mDuration);
        for (unsigned int channel = 0; channel < source.mNumChannels; ++channel) {
            const aiNodeAnim& keys = *source.mChannels[channel];
            ModelTrack track;
            track.node = keys.mNodeName.C_Str();
            for (unsigned int key = 0; key < keys.mNumPositionKeys; ++key)
                track.positions.push_back(
                    { seconds(keys.mPositionKeys[key].mTime), ToVec3(keys.mPositionKeys[key].mValue) });
            for (unsigned int key = 0; key < keys.mNumRotationKeys; ++key)
                track.rotations.push_back(
                    { seconds(keys.mRotationKeys[key].mTime), ToQuat(keys.mRotationKeys[key].mValue) });
            for (unsigned int key = 0; key < keys.mNumScalingKeys; ++key)
                track.scales.push_back(
                    { seconds(keys.mScalingKeys[key].mTime), ToVec3(keys.mScalingKeys[key].mValue) });
            animation.tracks.push_back(std::move(track));
        }
        data.animations.push_back(std::move(animation));
    }
}

} // namespace

ModelData ParseModel(std::span<const uint8_t> bytes, const std::string& extension,
    const ImportOptions& options, const std::function<bool(float)>& progress)
{
    if (bytes.empty())
        throw std::runtime_error("Model file is empty");
    Assimp::Importer importer;
    importer.SetProgressHandler(new ProgressRelay(progress)); // the importer owns and deletes it
    // Matches the four weight slots per vertex that ConvertMesh fills.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Works with the sort by primitive type below, which first splits mixed meshes so that points
    // and lines can be removed on their own.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const unsigned int steps = aiProcess_Triangulate | aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder
        | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, extension.c_str());
    // Normals are made in a second pass, once the winding is final: in one pass assimp derives them
    // from the mirrored triangles before their winding turns, and they point out of the back faces.
    // Joining vertices needs the normals first, so it comes along.
    if (scene && scene->mRootNode && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        scene = importer.ApplyPostProcessing(
            aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights);
    // Covers both passes: an incomplete first result skips the second pass and ends here, as does
    // a null from the second.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        const std::string reason = importer.GetErrorString();
        throw std::runtime_error(
            "Model file cannot be read: " + (reason.empty() ? std::string("no scene") : reason));
    }
    // Counted after identical vertices were joined and before anything is copied, so the limit
    // applies to what would be built.
    int64_t vertices = 0;
    for (unsigned int mesh = 0; mesh < scene->mNumMeshes; ++mesh)
        vertices += scene->mMeshes[mesh]->mNumVertices;
    if (vertices > options.maxVertices)
        throw std::runtime_error("Model has " + std::to_string(vertices) + " vertices, over the limit of "
            + std::to_string(options.maxVertices));
    ModelData data;
    ConvertNodes(*scene->mRootNode, data, 0);
    for (unsigned int mesh = 0; mesh < scene->mNumMeshes; ++mesh)
        data.meshes.push_back(ConvertMesh(*scene->mMeshes[mesh]));
    ConvertMaterials(*scene, data);
    ConvertAnimations(*scene, data);
    return data;
}

} // namespace engine
