/*
 * Checks how model data becomes scene objects, and how textures are found and applied. Build turns
 * nodes, meshes, materials and clips into an object tree; ApplyTextures is a second step that
 * works on Build's result and needs the same data again. The tests feed in small hand-made models
 * with deliberate gaps, such as a missing bone or an index past the vertices, and look at the
 * tree, the materials and the log. The last test covers the lookup of texture files on disk.
 */
#include "engine/model/ModelBuilder.h"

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
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using testing::HeadlessApp;

// The default of -1 gives the mesh no material; otherwise the number is an index into the model's
// materials.
ModelMesh Triangle(std::string name, int32_t material = -1)
{
    ModelMesh mesh;
    mesh.name = std::move(name);
    mesh.positions = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } };
    mesh.indices = { 0, 1, 2 };
    mesh.material = material;
    return mesh;
}

// Top (turned 90° about Y, at (1, 2, 3)) holds mesh 0 and has children Arm (meshes 1 and 2) and Hand,
// which mesh 3 is skinned to; clip "Wave" moves Hand.
ModelData Figure()
{
    ModelData data;
    data.nodes = {
        ModelNode {
            "Top", { 1, 2, 3 }, Quat::FromAxisAngle(Vec3::Up(), 90.0f), { 2, 2, 2 }, { 0 }, { 1, 2 } },
        ModelNode { "Arm", {}, Quat::Identity(), Vec3::One(), { 1, 2 }, {} },
        ModelNode { "Hand", { 0, 1, 0 }, Quat::Identity(), Vec3::One(), { 3 }, {} },
    };
    data.meshes = { Triangle("Body", 0), Triangle("Upper", 0), Triangle("Lower", 1), Triangle("Skin") };
    // The second bone names no node, to show that its slot is kept, so that bone indices still
    // line up with the bind poses.
    data.meshes[3].boneNodes = { "Hand", "Nowhere" };
    data.meshes[3].bindPoses = { Mat4::Identity(), Mat4::Identity() };
    // One entry for each of the triangle's three vertices.
    data.meshes[3].boneWeights.resize(3);
    data.materials = { ModelMaterial { "Paint", Color { 1, 0, 0, 1 }, -1, {} },
        ModelMaterial { "Glass", Color { 1, 1, 1, 0.5f }, -1, {} } };
    data.animations = { ModelAnimation { "Wave", 2.0f,
        { ModelTrack { "Hand", { { 0.0f, { 0, 1, 0 } }, { 2.0f, { 0, 3, 0 } } }, {}, {} },
            ModelTrack { "Missing", {}, {}, {} } } } };
    return data;
}

TEST(ModelBuilder, BuildsTheNodeTreeWithRenderersCollidersAndClips)
{
    HeadlessApp app;
    ImportOptions options;
    options.makeColliders = true;
    const auto result = ModelBuilder::Build(Figure(), "figure.fbx", options);
    ASSERT_TRUE(result.root);
    SceneObject& root = *result.root;
    EXPECT_EQ(root.name(), "figure.fbx");
    EXPECT_EQ(root.parent(), nullptr);
    ASSERT_EQ(root.childCount(), 1);
    SceneObject& top = root.GetChild(0);
    EXPECT_EQ(top.name(), "Top");
    EXPECT_EQ(top.transform().localPosition(), (Vec3 { 1, 2, 3 }));
    EXPECT_EQ(top.transform().localScale(), (Vec3 { 2, 2, 2 }));
    EXPECT_TRUE(SameRotation(top.transform().localRotation(), Quat::FromAxisAngle(Vec3::Up(), 90.0f)));
    EXPECT_NE(top.GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(top.GetComponent<Collider>(), nullptr);

    SceneObject& arm = top.GetChild(0);
    EXPECT_EQ(arm.GetComponent<MeshRenderer>(), nullptr); // two meshes: one child each
    ASSERT_EQ(arm.childCount(), 2);
    EXPECT_EQ(arm.GetChild(0).name(), "Upper");
    EXPECT_EQ(arm.GetChild(1).name(), "Lower");
    // Lower uses the second material, whose colour has alpha 0.5; Upper uses the first, with alpha
    // 1.
    EXPECT_TRUE(arm.GetChild(1).GetComponent<MeshRenderer>()->material()->isTransparent()); // alpha 0.5
    EXPECT_FALSE(arm.GetChild(0).GetComponent<MeshRenderer>()->material()->isTransparent());
    // Body and Upper both name material 0 and must share one object, not get equal copies.
    EXPECT_EQ(arm.GetChild(0).GetComponent<MeshRenderer>()->material(),
        top.GetComponent<MeshRenderer>()->material());

    SceneObject& hand = top.GetChild(1);
    auto* skinned = hand.GetComponent<SkinnedRenderer>();
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(skinned->bones().size(), 2u);
    // Bones are matched to nodes by name; here the skinned object is its own first bone.
    EXPECT_EQ(skinned->bones()[0].get(), &hand.transform());
    EXPECT_FALSE(skinned->bones()[1]); // a bone without its node stays empty

    auto* player = root.GetComponent<AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->clipNames(), std::vector<std::string> { "Wave" });
    EXPECT_EQ(player->clips()[0].channels.size(), 1u); // the track of a missing node is dropped
    player->Play(0);
    app.RunFor(1.0);
    // Halfway through the 2 s clip y is halfway from 1 to 3. It moves 1 unit per second, so the
    // tolerance allows the run to end up to 0.05 s off.
    EXPECT_NEAR(hand.transform().localPosition().y, 2.0f, 0.05f);
}

TEST(ModelBuilder, LeavesOutWhatWasNotAskedFor)
{
    HeadlessApp app;
    ModelData data = Figure();
    data.animations.clear();
    data.meshes[0].indices = { 0, 1, 7 }; // past the vertices
    ImportOptions options;
    // With detection off, even the material with alpha 0.5 must stay opaque.
    options.detectTransparency = false;
    const auto result = ModelBuilder::Build(data, ModelBuilder::RootNameFor("some/dir/figure.fbx"), options);
    EXPECT_EQ(result.root->name(), "figure.fbx");
    EXPECT_EQ(result.root->GetComponent<AnimationPlayer>(), nullptr);
    EXPECT_EQ(result.root->FindInChildren<Collider>(), nullptr);
    EXPECT_FALSE(result.materials[1]->isTransparent());
    EXPECT_TRUE(app.log().Contains(LogKind::Warning, "[Body] has indices past its vertices"));
    // One bad index empties the whole list, but the renderer and its mesh remain.
    EXPECT_TRUE(result.root->GetChild(0).GetComponent<MeshRenderer>()->mesh()->indices().empty());
}

// Hands back a 1 × 1 opaque green pixel for every texture and remembers what it was asked.
class GreenMapper : public TextureMapper {
public:
    std::vector<std::string> asked;
    void Map(TextureLoadingContext& context) override
    {
        // The hint follows a space, so a texture without one leaves a trailing space in the note.
        asked.push_back(context.textureFileName + " " + context.formatHint);
        // One pixel of 4 components with 8 bits each takes 4 bytes; these numbers must agree with
        // the sizes set below.
        context.rawData = { 0, 255, 0, 255 };
        context.width = 1;
        context.height = 1;
        context.bitsPerChannel = 8;
        context.components = 4;
    }
};

TEST(ModelBuilder, AppliesTexturesAndDetectsTransparency)
{
    HeadlessApp app;
    ModelData data;
    data.nodes = { ModelNode { "Top", {}, Quat::Identity(), Vec3::One(), { 0, 1, 2, 3 }, {} } };
    data.meshes = { Triangle("A", 0), Triangle("B", 1), Triangle("C", 2), Triangle("D", 3) };
    // The raw textures hold 4 bytes per pixel. The first is 2 x 1 with one pixel at alpha 100,
    // which alone must make its material transparent, as the material's colour is plain white. The
    // third has no size and only the start of a file, so it cannot be decoded.
    data.textures = {
        ModelTexture { "see-through.raw", "raw", { 10, 20, 30, 100, 10, 20, 30, 255 }, 2, 1 },
        ModelTexture { "solid.raw", "raw", { 1, 2, 3, 255 }, 1, 1 },
        ModelTexture { "odd.dds", "dds", { 'D', 'D', 'S', ' ' }, 0, 0 },
    };
    // The third value is an index into the textures. The last material has -1 and a path instead,
    // so its picture is not part of the model data.
    data.materials = { ModelMaterial { "Veil", Color::White(), 0, {} },
        ModelMaterial { "Wall", Color::White(), 1, {} }, ModelMaterial { "Odd", Color::White(), 2, {} },
        ModelMaterial { "Away", Color::White(), -1, "maps/away.png" } };

    const auto result = ModelBuilder::Build(data, "room.obj", {});
    for (const auto& material : result.materials)
        EXPECT_EQ(material->texture(), nullptr); // not before ApplyTextures
    ModelBuilder::ApplyTextures(result, data, {});
    ASSERT_NE(result.materials[0]->texture(), nullptr);
    EXPECT_EQ(result.materials[0]->texture()->width(), 2);
    EXPECT_TRUE(result.materials[0]->isTransparent());
    ASSERT_NE(result.materials[1]->texture(), nullptr);
    EXPECT_FALSE(result.materials[1]->isTransparent());
    EXPECT_EQ(result.materials[2]->texture(), nullptr);
    EXPECT_TRUE(app.log().Contains(LogKind::Warning, "[odd.dds] (dds) cannot be decoded"));
    EXPECT_EQ(result.materials[3]->texture(), nullptr);
    EXPECT_TRUE(app.log().Contains(LogKind::Warning, "[maps/away.png] of material [Away] is not embedded"));

    ImportOptions mapped;
    mapped.textureMapper = std::make_shared<GreenMapper>();
    const auto again = ModelBuilder::Build(data, "room.obj", mapped);
    ModelBuilder::ApplyTextures(again, data, mapped);
    ASSERT_NE(again.materials[2]->texture(), nullptr);
    // Byte 1 is the green channel of the first pixel, as the mapper wrote it.
    EXPECT_EQ(again.materials[2]->texture()->pixels()[1], 255);
    ASSERT_NE(again.materials[3]->texture(), nullptr); // the mapper may find external files too
    // Only the two textures that failed before reach the mapper; the raw ones are decoded without
    // asking it.
    EXPECT_EQ(static_cast<GreenMapper&>(*mapped.textureMapper).asked,
        (std::vector<std::string> { "odd.dds dds", "maps/away.png " }));
}

TEST(TextureLoadingContext, ResolvesOnlyInsideTheModelsFolder)
{
    HeadlessApp app;
    const auto folder = app.dataDir() / "model";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "wood.tif") << "x";
    // This file really exists one folder up, so the case that climbs out fails because of where
    // the file lies and not because it is missing.
    std::ofstream(app.dataDir() / "secret.tif") << "x";
    struct Case {
        const char* name;
        const char* textureFileName;
        bool found;
    };
    // A path from another machine still resolves by its last part, "wood.tif". On POSIX systems a
    // backslash is an ordinary character in a file name, so std::filesystem alone would not split
    // this path.
    const Case cases[] = {
        { "plain", "wood.tif", true },
        { "path from the authoring machine", "C:\\art\\maps\\wood.tif", true },
        { "climbing out", "../secret.tif", false },
        { "absolute elsewhere", "/etc/passwd", false },
        { "missing", "stone.tif", false },
        { "empty", "", false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new context for each case, so no resolved name carries over from the one before.
        TextureLoadingContext context;
        context.baseDirectory = folder;
        context.textureFileName = test.textureFileName;
        EXPECT_EQ(context.ResolveFileName(), test.found);
        if (test.found) {
            EXPECT_EQ(context.resolvedFileName, folder / "wood.tif");
        }
    }
}

} // namespace
} // namespace engine
