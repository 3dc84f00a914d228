/*
 * Turns parsed model data into live scene objects in two steps. Build makes the materials, then
 * walks the node tree to create objects, meshes and renderers, and only then resolves bones and
 * animation tracks by node name, because those may refer to nodes anywhere in the tree.
 * ApplyTextures comes afterwards with the same data and the Result from Build, matching materials
 * by index and decoding each referenced texture once. A shared build state carries the name lookup
 * and the skinned renderers still waiting for bones.
 */
#include "engine/model/ModelBuilder.h"

#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/AnimationPlayer.h"
#include "engine/model/TextureMapper.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <system_error>

namespace engine {

namespace {

// An optional vertex stream is used only if it has one entry per position; otherwise it is
// dropped. With 100 positions and 99 normals, the normals are ignored and recalculated, which
// happens last because it needs the positions and triangles in place.
std::shared_ptr<Mesh> MakeMesh(const ModelMesh& source)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->setName(source.name);
    mesh->setPositions(source.positions);
    const size_t count = source.positions.size();
    if (source.normals.size() == count)
        mesh->setNormals(source.normals);
    if (source.uv0.size() == count)
        mesh->setUv0(source.uv0);
    if (source.colors.size() == count)
        mesh->setColors(source.colors);
    if (source.boneWeights.size() == count)
        mesh->setBoneWeights(source.boneWeights);
    mesh->setBindPoses(source.bindPoses);
    if (!mesh->setIndices(source.indices))
        LogSink::Warning(
            "[ModelImporter] Mesh [" + source.name + "] has indices past its vertices; drawn empty");
    if (source.normals.size() != count)
        mesh->RecalculateNormals();
    return mesh;
}

// Holds references to the arguments and result of Build, so it must not outlive that call.
struct BuildState {
    const ModelData& data;
    const ImportOptions& options;
    ModelBuilder::Result& result;
    std::map<std::string, Ref<Transform>> nodesByName;
    // Skinned renderers wait for every node to exist before their bones are looked up.
    std::vector<std::pair<Ref<SkinnedRenderer>, int32_t>> skinned;
};

// The caller must have range-checked meshIndex; BuildNode does so before both of its calls.
void AddMesh(BuildState& state, SceneObject& object, int32_t meshIndex)
{
    const ModelMesh& source = state.data.meshes[static_cast<size_t>(meshIndex)];
    auto mesh = MakeMesh(source);
    std::shared_ptr<Material> material;
    // A mesh without a valid material index gets a Lit material of its own. That one is not in the
    // result's list, so ApplyTextures does not reach it.
    if (source.material >= 0 && static_cast<size_t>(source.material) < state.result.materials.size())
        material = state.result.materials[static_cast<size_t>(source.material)];
    else
        material = std::make_shared<Material>(Shader::Lit);
    // Bone names decide the renderer type. A skinned renderer has no bones yet at this point and
    // is queued for BindBones.
    if (!source.boneNodes.empty()) {
        auto& renderer = object.AddComponent<SkinnedRenderer>();
        renderer.setMesh(mesh);
        renderer.setMaterial(material);
        renderer.setLocalBounds(mesh->bounds());
        state.skinned.emplace_back(Ref<SkinnedRenderer>(renderer), meshIndex);
    } else {
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.setMesh(mesh);
        renderer.setMaterial(material);
    }
    if (state.options.makeColliders)
        object.AddComponent<Collider>(MeshShape { mesh });
}

// Creates the node's object under parent, then its meshes, then its children, depth first. The
// first call has depth 0, so nodes down to depth 256 are built and anything deeper is left out
// together with its subtree.
void BuildNode(BuildState& state, int32_t nodeIndex, Transform& parent, int32_t depth)
{
    // The parser hands over a tree; a cycle or a runaway depth in a hostile file ends here.
    if (depth > 256 || nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= state.data.nodes.size())
        return;
    const ModelNode& node = state.data.nodes[static_cast<size_t>(nodeIndex)];
    SceneObject& object = Scene::Current().CreateObject(node.name, &parent);
    object.transform().setLocalPosition(node.position);
    object.transform().setLocalRotation(node.rotation);
    object.transform().setLocalScale(node.scale);
    // emplace keeps the first entry, so when two nodes share a name, bones and animation tracks
    // bind to the one visited first.
    state.nodesByName.emplace(node.name, Ref<Transform>(object.transform()));
    // A lone mesh goes on the node's own object; with several, each gets a child object to hold
    // its renderer. The listed count decides, so a node listing one valid and one invalid index
    // still puts the valid mesh on a child. These holders are not added to the name lookup, so
    // bones and tracks cannot resolve to them.
    const bool single = node.meshes.size() == 1;
    for (int32_t meshIndex : node.meshes) {
        if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= state.data.meshes.size())
            continue;
        if (single) {
            AddMesh(state, object, meshIndex);
            continue;
        }
        const std::string& meshName = state.data.meshes[static_cast<size_t>(meshIndex)].name;
        SceneObject& holder
            = Scene::Current().CreateObject(meshName.empty() ? node.name : meshName, &object.transform());
        AddMesh(state, holder, meshIndex);
    }
    for (int32_t child : node.children)
        BuildNode(state, child, object.transform(), depth + 1);
}

// Must run after the whole tree is built, when the name lookup is complete.
void BindBones(BuildState& state)
{
    for (auto& [rendererRef, meshIndex] : state.skinned) {
        auto* renderer = rendererRef.get();
        if (!renderer)
            continue;
        const ModelMesh& source = state.data.meshes[static_cast<size_t>(meshIndex)];
        std::vector<Ref<Transform>> bones;
        for (const auto& name : source.boneNodes) {
            auto found = state.nodesByName.find(name);
            // An unknown name still takes a slot, because vertex weights refer to bones by their
            // place in this list. Names A, B, C with B unknown give A, an empty ref, C; skipping B
            // would shift C onto its index.
            bones.push_back(found == state.nodesByName.end() ? Ref<Transform>() : found->second);
        }
        renderer->setBones(std::move(bones));
    }
}

// Adds a player to the root only if the model has animations, and does not start it. A track whose
// node is unknown is dropped, but its clip is still added, so clip indices match the order of the
// animations in the data.
void AddAnimations(BuildState& state, SceneObject& root)
{
    if (state.data.animations.empty())
        return;
    auto& player = root.AddComponent<AnimationPlayer>();
    for (const auto& animation : state.data.animations) {
        AnimationClip clip;
        clip.name = animation.name;
        clip.duration = animation.duration;
        for (const auto& track : animation.tracks) {
            auto found = state.nodesByName.find(track.node);
            if (found == state.nodesByName.end())
                continue;
            clip.channels.push_back(
                AnimationChannel { found->second, track.positions, track.rotations, track.scales });
        }
        player.AddClip(std::move(clip));
    }
}

// Looks at the alpha bytes only, at offsets 3, 7, 11 and so on, and stops at the first below 255.
// Formats other than RGBA8 count as opaque.
bool HasTranslucentPixel(const Texture& texture)
{
    if (texture.format() != TextureFormat::RGBA8)
        return false;
    const auto pixels = texture.pixels();
    for (size_t index = 3; index < pixels.size(); index += 4) {
        if (pixels[index] < 255)
            return true;
    }
    return false;
}

// Builds a texture from 8-bit pixels with 3 or 4 components. Null for a non-positive size, another
// component count, a texture that did not get the requested width, or pixel data that SetPixels
// refuses.
std::shared_ptr<Texture> FromRaw(
    const std::vector<uint8_t>& raw, int32_t width, int32_t height, int32_t components)
{
    if (width <= 0 || height <= 0 || (components != 3 && components != 4))
        return nullptr;
    const auto format = components == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8;
    auto texture = Texture::Create(width, height, format);
    if (texture->width() != width || !texture->SetPixels(raw))
        return nullptr;
    return texture;
}

// Asks the options' texture mapper, if any, for a texture the importer could not decode.
std::shared_ptr<Texture> MapTexture(const ImportOptions& options, const ModelData& data, std::string fileName,
    std::string formatHint, const std::vector<uint8_t>& bytes)
{
    if (!options.textureMapper)
        return nullptr;
    TextureLoadingContext context;
    context.textureFileName = std::move(fileName);
    context.formatHint = std::move(formatHint);
    context.byteData = bytes;
    context.baseDirectory = data.baseDirectory;
    options.textureMapper->Map(context);
    // FromRaw only produces 8-bit formats, so deeper pixel data is turned down here instead of
    // being misread.
    if (context.bitsPerChannel != 8)
        return nullptr;
    return FromRaw(context.rawData, context.width, context.height, context.components);
}

// Tries the sources in order: raw pixels, the built-in decoder, then the texture mapper. Null if
// none of them gives a texture.
std::shared_ptr<Texture> DecodeTexture(const ModelTexture& source, const ModelMaterial& material,
    const ModelData& data, const ImportOptions& options)
{
    // A positive width marks the bytes as uncompressed pixels with 4 components. The result is
    // final: if it fails, the mapper is not asked.
    if (source.width > 0)
        return FromRaw(source.bytes, source.width, source.height, 4);
    // An empty hint is tried as well, since the decoder may still recognise the bytes. A failed
    // decode falls through to the mapper.
    const bool common = source.formatHint == "png" || source.formatHint == "jpg"
        || source.formatHint == "jpeg" || source.formatHint.empty();
    if (common && !source.bytes.empty()) {
        auto texture = Texture::Create(1, 1, TextureFormat::RGBA8);
        if (texture->Decode(source.bytes))
            return texture;
    }
    // A texture without a file name is looked up under the name the material recorded, so the
    // mapper has something to search by.
    return MapTexture(options, data, source.fileName.empty() ? material.missingTexture : source.fileName,
        source.formatHint, source.bytes);
}

void SetTexture(Material& material, std::shared_ptr<Texture> texture, const ImportOptions& options)
{
    // Must be worked out before the next line moves the texture away. The texture may not be null
    // here; callers check that first.
    const bool translucent = options.detectTransparency && HasTranslucentPixel(*texture);
    material.setTexture(std::move(texture));
    if (translucent)
        material.setShader(Shader::UnlitTransparent);
}

} // namespace

// Cuts at the last separator of either kind and keeps the extension: models/car.glb becomes
// car.glb. A name without a separator is returned whole.
std::string ModelBuilder::RootNameFor(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

ModelBuilder::Result ModelBuilder::Build(
    const ModelData& data, const std::string& rootName, const ImportOptions& options)
{
    Result result;
    // One material per source entry, in the same order, because meshes and ApplyTextures both find
    // materials by that index. With transparency detection on, a colour alpha of 0.5 already
    // selects the transparent shader, before a texture is known.
    for (const auto& source : data.materials) {
        auto material = std::make_shared<Material>(Shader::Lit);
        material->setName(source.name);
        material->setColor(source.color);
        if (options.detectTransparency && source.color.a < 1.0f)
            material->setShader(Shader::UnlitTransparent);
        result.materials.push_back(std::move(material));
    }
    {
        // Every component of the model is created together once the tree is complete.
        CreationBatch batch;
        SceneObject& root = Scene::Current().CreateObject(rootName);
        result.root = Ref<SceneObject>(root);
        BuildState state { data, options, result, {}, {} };
        // Node 0 is the top of the tree and becomes a child of the root object, which keeps its
        // own name and transform. A model without nodes yields just the root.
        if (!data.nodes.empty())
            BuildNode(state, 0, root.transform(), 0);
        BindBones(state);
        AddAnimations(state, root);
    }
    return result;
}

void ModelBuilder::ApplyTextures(const Result& result, const ModelData& data, const ImportOptions& options)
{
    // Keyed by texture index, so materials 0 and 2 that both use texture 5 share one Texture.
    // Failures are stored as null too, so a bad texture is tried and warned about once, naming the
    // first material that uses it.
    std::map<int32_t, std::shared_ptr<Texture>> decoded;
    for (size_t index = 0; index < data.materials.size() && index < result.materials.size(); ++index) {
        const ModelMaterial& source = data.materials[index];
        Material& material = *result.materials[index];
        if (source.texture < 0 || static_cast<size_t>(source.texture) >= data.textures.size()) {
            // No valid index and no recorded name means the material simply has no texture, so it
            // is passed over without a warning. With a name, the mapper gets a chance to supply
            // the picture first.
            if (source.missingTexture.empty())
                continue;
            if (auto mapped = MapTexture(options, data, source.missingTexture, {}, {})) {
                SetTexture(material, std::move(mapped), options);
                continue;
            }
            LogSink::Warning("[ModelImporter] Texture [" + source.missingTexture + "] of material ["
                + source.name + "] is not embedded; left untextured");
            continue;
        }
        auto found = decoded.find(source.texture);
        if (found == decoded.end()) {
            const ModelTexture& texture = data.textures[static_cast<size_t>(source.texture)];
            found = decoded.emplace(source.texture, DecodeTexture(texture, source, data, options)).first;
            if (!found->second)
                LogSink::Warning("[ModelImporter] Texture [" + texture.fileName + "] ("
                    + (texture.formatHint.empty() ? std::string("unknown") : texture.formatHint)
                    + ") cannot be decoded; material [" + source.name + "] left untextured");
        }
        // After a failed decode the material keeps the colour and shader it got in Build.
        if (found->second)
            SetTexture(material, found->second, options);
    }
}

} // namespace engine
