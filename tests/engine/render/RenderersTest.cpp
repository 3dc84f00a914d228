#include "engine/backend/headless/NullRenderer.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float Tolerance = 1e-4f;

class RenderersTest : public ::testing::Test {
protected:
    RenderersTest()
    {
        auto backend = std::make_unique<headless::NullRenderer>();
        renderer = backend.get();
        Render::SetBackend(std::move(backend));
    }

    testing::HeadlessApp app;
    headless::NullRenderer* renderer { nullptr };
};

TEST_F(RenderersTest, MeshBoundsFollowTheTransform)
{
    Ref<MeshRenderer> meshRenderer;
    Ref<MeshRenderer> empty;
    app.LoadScene([&](Scene& scene) {
        SceneObject& parent = scene.CreateObject("parent");
        parent.transform().setLocalPosition({ 1, 0, 0 });
        SceneObject& object = scene.CreateObject("cube", &parent.transform());
        object.transform().setLocalPosition({ 0, 2, 3 });
        object.transform().setLocalScale({ 2, 1, 1 });
        object.transform().setLocalRotation(Quat::FromAxisAngle(Vec3::Up(), 90.0f));
        meshRenderer = Ref<MeshRenderer>(object.AddComponent<MeshRenderer>());
        meshRenderer->setMesh(Mesh::Cube());
        SceneObject& bare = scene.CreateObject("bare");
        bare.transform().setPosition({ 4, 5, 6 });
        empty = Ref<MeshRenderer>(bare.AddComponent<MeshRenderer>());
    });
    const Bounds bounds = meshRenderer->bounds();
    EXPECT_TRUE(ApproxEqual(bounds.center, Vec3(1, 2, 3), Tolerance));
    // Scaled 2 along local X, which the turn lays along world Z.
    EXPECT_TRUE(ApproxEqual(bounds.extents, Vec3(0.5f, 0.5f, 1.0f), Tolerance));
    EXPECT_EQ(empty->bounds(), (Bounds { { 4, 5, 6 }, {} }));
}

TEST_F(RenderersTest, SkinnedBoundsFollowTheRootBoneElseTheOwnObject)
{
    Ref<SkinnedRenderer> skinned;
    Ref<Transform> bone;
    app.LoadScene([&](Scene& scene) {
        SceneObject& object = scene.CreateObject("body");
        object.transform().setPosition({ 0, 0, 10 });
        skinned = Ref<SkinnedRenderer>(object.AddComponent<SkinnedRenderer>());
        skinned->setLocalBounds(Bounds::FromCenterSize({ 0, 1, 0 }, { 1, 2, 1 }));
        SceneObject& hips = scene.CreateObject("hips");
        hips.transform().setPosition({ 5, 0, 0 });
        hips.transform().setLocalScale({ 2, 2, 2 });
        bone = Ref<Transform>(hips.transform());
    });
    EXPECT_TRUE(ApproxEqual(skinned->bounds().center, Vec3(0, 1, 10), Tolerance));
    skinned->setRootBone(bone);
    EXPECT_TRUE(ApproxEqual(skinned->bounds().center, Vec3(5, 2, 0), Tolerance));
    EXPECT_TRUE(ApproxEqual(skinned->bounds().extents, Vec3(1, 2, 1), Tolerance));
}

TEST_F(RenderersTest, InstantiateRemapsBonesIntoTheCopy)
{
    Ref<SkinnedRenderer> original;
    Ref<Transform> outside;
    app.LoadScene([&](Scene& scene) {
        SceneObject& root = scene.CreateObject("model");
        SceneObject& hips = scene.CreateObject("hips", &root.transform());
        original = Ref<SkinnedRenderer>(root.AddComponent<SkinnedRenderer>());
        outside = Ref<Transform>(scene.CreateObject("elsewhere").transform());
        original->setRootBone(Ref<Transform>(hips.transform()));
        original->setBones({ Ref<Transform>(hips.transform()), outside });
    });
    SkinnedRenderer& copy = Instantiate(*original);
    ASSERT_TRUE(copy.rootBone());
    EXPECT_NE(copy.rootBone().get(), original->rootBone().get());
    EXPECT_EQ(copy.rootBone().get(), &copy.transform().GetChild(0));
    EXPECT_EQ(copy.bones()[0].get(), copy.rootBone().get());
    EXPECT_EQ(copy.bones()[1].get(), outside.get()); // outside the copied subtree: kept
}

TEST_F(RenderersTest, MaterialCopiesArePlainCopies)
{
    auto texture = Texture::Create(2, 2);
    Material templateMaterial(Shader::Lit);
    templateMaterial.setTexture(texture);
    templateMaterial.setColor(Color::Red());
    auto copy = std::make_shared<Material>(templateMaterial);
    copy->setUvScale({ 1.0f, 0.5f });
    copy->setUvOffset({ 0.0f, 0.5f });
    EXPECT_EQ(copy->texture(), texture); // shared, not duplicated
    EXPECT_EQ(copy->shader(), Shader::Lit);
    EXPECT_EQ(templateMaterial.uvScale(), Vec2(1, 1));
}

TEST_F(RenderersTest, TheNullRendererListsWhatEachCameraWouldDraw)
{
    Ref<Camera> main;
    Ref<Camera> overlay;
    Ref<MeshRenderer> opaque, nearGlass, farGlass, hidden, disabled, otherLayer;
    auto texture = Texture::Create(4, 4);
    auto target = RenderTexture::Create(64, 64);
    app.LoadScene([&](Scene& scene) {
        auto add = [&](const char* name, Vec3 position, Shader shader) {
            SceneObject& object = scene.CreateObject(name);
            object.transform().setPosition(position);
            auto& meshRenderer = object.AddComponent<MeshRenderer>();
            meshRenderer.setMesh(Mesh::Quad());
            auto material = std::make_shared<Material>(shader);
            material->setTexture(texture);
            meshRenderer.setMaterial(material);
            return Ref<MeshRenderer>(meshRenderer);
        };
        nearGlass = add("near glass", { 0, 0, 2 }, Shader::UnlitTransparent);
        opaque = add("opaque", { 0, 0, 5 }, Shader::Unlit);
        farGlass = add("far glass", { 0, 0, 9 }, Shader::UnlitTransparent);
        hidden = add("hidden", { 0, 0, 4 }, Shader::Unlit);
        hidden->sceneObject().setActive(false);
        disabled = add("disabled", { 0, 0, 4 }, Shader::Unlit);
        disabled->setEnabled(false);
        otherLayer = add("other layer", { 0, 0, 4 }, Shader::Unlit);
        otherLayer->sceneObject().setLayer(8);

        main = Ref<Camera>(scene.CreateObject("main").AddComponent<Camera>());
        main->setLayerMask(AllLayers & ~LayerBit(8));
        main->setOrder(1);
        overlay = Ref<Camera>(scene.CreateObject("overlay").AddComponent<Camera>());
        overlay->setLayerMask(LayerBit(8));
        overlay->setTarget(target);
    });
    app.StepFrame();
    const auto& frame = renderer->lastFrame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].camera.get(), overlay.get());
    ASSERT_EQ(frame[0].renderers.size(), 1u);
    EXPECT_EQ(frame[0].renderers[0].get(), otherLayer.get());
    EXPECT_NE(target->glName(), 0u);

    EXPECT_EQ(frame[1].camera.get(), main.get());
    ASSERT_EQ(frame[1].renderers.size(), 3u);
    EXPECT_EQ(frame[1].renderers[0].get(), opaque.get());
    EXPECT_EQ(frame[1].renderers[1].get(), farGlass.get()); // transparent: back to front
    EXPECT_EQ(frame[1].renderers[2].get(), nearGlass.get());
    EXPECT_NE(texture->glName(), 0u);
}

} // namespace
} // namespace engine
