#include "engine/testing/FakeModelImporter.h"

#include "ImportRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/model/AnimationPlayer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using testing::HeadlessApp;

// Notes the frame of every callback next to its name.
struct FrameRecorder {
    std::vector<std::pair<std::string, int64_t>> seen;
    Ref<SceneObject> root;
    std::optional<ImportError> error;

    // The callbacks hold this, so the recorder must stay in place until its load has ended or been
    // cancelled.
    ImportCallbacks Callbacks()
    {
        ImportCallbacks callbacks;
        callbacks.progress = [this](const ImportContext&, float value) {
            // to_string gives "0.500000"; its first three characters are "0.5", enough to tell the
            // steps apart.
            seen.emplace_back("progress " + std::to_string(value).substr(0, 3), Time::frameCount());
        };
        callbacks.loaded = [this](const ImportContext& context) {
            seen.emplace_back("loaded", Time::frameCount());
            root = context.root;
        };
        callbacks.materialsReady
            = [this](const ImportContext&) { seen.emplace_back("materialsReady", Time::frameCount()); };
        callbacks.failed = [this](const ImportError& failure) {
            seen.emplace_back("failed", Time::frameCount());
            error = failure;
        };
        return callbacks;
    }
};

using Seen = std::vector<std::pair<std::string, int64_t>>;

TEST(FakeModelImporter, RunsAScriptWithItsFrameDelays)
{
    HeadlessApp app;
    auto& fake = FakeModelImporter::Install();
    EXPECT_EQ(&ModelImporter::Instance(), &fake);
    // Each delay counts from the event before it. Loading at frame 0, progress comes at 2 and 4,
    // loaded 3 frames later at 7, and materialsReady with no delay in that same frame.
    fake.SetModel("chair.fbx",
        [](SceneObject& root) {
            Scene::Current().CreateObject("Seat", &root.transform()).AddComponent<MeshRenderer>();
        },
        { .progress = 2, .loaded = 3, .materialsReady = 0 });
    FrameRecorder recorder;
    // The extension goes in as "FBX" and is noted in the call list as "fbx".
    ModelImporter::Instance().LoadFromMemory(
        std::vector<uint8_t>(10, 0), "chair.fbx", "FBX", {}, 42, recorder.Callbacks());
    app.RunFrames(10);
    EXPECT_EQ(recorder.seen,
        (Seen { { "progress 0.5", 2 }, { "progress 1.0", 4 }, { "loaded", 7 }, { "materialsReady", 7 } }));
    ASSERT_TRUE(recorder.root);
    EXPECT_EQ(recorder.root->name(), "chair.fbx");
    EXPECT_TRUE(recorder.root->activeInHierarchy());
    ASSERT_EQ(recorder.root->childCount(), 1);
    EXPECT_EQ(recorder.root->GetChild(0).name(), "Seat");
    EXPECT_EQ(fake.pendingCount(), 0);

    ASSERT_EQ(fake.calls().size(), 1u);
    const auto& call = fake.calls()[0];
    EXPECT_EQ(call.kind, FakeModelImporter::Call::Kind::LoadFromMemory);
    EXPECT_EQ(call.fileName, "chair.fbx");
    EXPECT_EQ(call.extension, "fbx");
    EXPECT_EQ(call.byteCount, 10u);
}

TEST(FakeModelImporter, FailsScriptedUnscriptedAndRefusedLoads)
{
    struct Case {
        const char* name;
        std::string fileName;
        std::string extension;
        int64_t size;
        const char* messagePart;
    };
    // The last two cases name a model that is scripted, so only the extension or the size can make
    // them fail: 2000 bytes against a limit of 1000.
    const Case cases[] = {
        { "scripted error", "broken.obj", "obj", 10, "bad faces" },
        { "nobody scripted it", "other.obj", "obj", 10, "No model scripted" },
        { "extension not allowed", "chair.fbx", "exe", 10, "not allowed" },
        { "over the size limit", "chair.fbx", "fbx", 2000, "over the limit" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HeadlessApp app;
        auto& fake = FakeModelImporter::Install();
        fake.SetError("broken.obj", "bad faces", { .failed = 3 });
        fake.SetModel("chair.fbx", [](SceneObject&) {});
        ImportOptions options;
        options.maxBytes = 1000;
        FrameRecorder recorder;
        fake.LoadFromMemory(std::vector<uint8_t>(static_cast<size_t>(test.size)), test.fileName,
            test.extension, options, {}, recorder.Callbacks());
        // Six frames cover the longest scripted delay, the 3 frames of the scripted error.
        app.RunFrames(6);
        // A failed load reports just once, with no progress before it.
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0].first, "failed");
        EXPECT_NE(recorder.error->message.find(test.messagePart), std::string::npos)
            << recorder.error->message;
        ASSERT_TRUE(recorder.error->context.has_value());
        EXPECT_EQ(recorder.error->context->fileName, test.fileName);
        EXPECT_TRUE(recorder.error->inner);
    }
}

TEST(FakeModelImporter, CancelEndsEveryCallbackAndDestroysTheRoot)
{
    HeadlessApp app;
    auto& fake = FakeModelImporter::Install();
    fake.SetModel("lamp.obj", [](SceneObject&) {}, { .progress = 1, .loaded = 1, .materialsReady = 2 });
    FrameRecorder early;
    FrameRecorder late;
    const auto earlyHandle = fake.LoadFromFile("/models/lamp.obj", {}, {}, early.Callbacks());
    fake.SetModel(
        "/models/lamp.obj", [](SceneObject&) {}, { .progress = 1, .loaded = 1, .materialsReady = 2 });
    const auto lateHandle = fake.LoadFromMemory({}, "lamp.obj", "obj", {}, {}, late.Callbacks());
    // Cancelled before a frame has run, so not even its first progress may arrive.
    fake.Cancel(earlyHandle);
    // Stops between loaded and materialsReady, which is due 2 frames later. The second cancel thus
    // hits a load whose root already exists.
    ASSERT_TRUE(app.RunUntil([&] { return late.root.wasSet(); }, 20));
    const Ref<SceneObject> root = late.root;
    fake.Cancel(lateHandle);
    // The Ref is empty right after Cancel, with no frame in between: the root is destroyed at
    // once.
    EXPECT_FALSE(root);
    app.RunFrames(5);
    EXPECT_TRUE(early.seen.empty());
    EXPECT_EQ(late.seen.back().first, "loaded");
    EXPECT_EQ(fake.pendingCount(), 0);
    // Cancels are noted in the call list along with the loads.
    EXPECT_EQ(fake.calls().back().kind, FakeModelImporter::Call::Kind::Cancel);
    EXPECT_EQ(fake.calls()[0].kind, FakeModelImporter::Call::Kind::LoadFromFile);
    EXPECT_EQ(fake.calls()[0].extension, "obj");
}

TEST(FakeModelImporter, BuildsModelDataScriptsWithTheRealBuilder)
{
    HeadlessApp app;
    auto& fake = FakeModelImporter::Install();
    ModelData data;
    data.nodes = { ModelNode { "Top", {}, Quat::Identity(), Vec3::One(), { 0 }, {} } };
    ModelMesh mesh;
    mesh.name = "Tri";
    mesh.positions = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } };
    mesh.indices = { 0, 1, 2 };
    data.meshes = { mesh };
    data.animations = { ModelAnimation { "Spin", 1.0f, {} } };
    fake.SetModel("tri.glb", data);
    ImportRecorder recorder;
    // No script exists under this full name yet. One is added before any frame runs, but this load
    // still fails, so the script is chosen when the load starts and not when it reports.
    fake.LoadFromMemory({}, "dir/tri.glb", "glb", {}, {}, recorder.Callbacks());
    fake.SetModel("dir/tri.glb", data);
    ImportRecorder second;
    fake.LoadFromMemory({}, "dir/tri.glb", "glb", {}, {}, second.Callbacks());
    app.RunFrames(6);
    EXPECT_EQ(recorder.events.back(), "failed"); // scripted under another name
    ASSERT_EQ(second.events.back(), "materialsReady");
    // The root drops the folder part of the name, though the script is found by the whole name.
    EXPECT_EQ(second.root->name(), "tri.glb");
    EXPECT_NE(second.root->FindInChildren<MeshRenderer>(), nullptr);
    ASSERT_NE(second.root->GetComponent<AnimationPlayer>(), nullptr);
    EXPECT_EQ(second.root->GetComponent<AnimationPlayer>()->clipNames(), std::vector<std::string> { "Spin" });
}

TEST(FakeModelImporter, ADeadOwnerGetsNothing)
{
    HeadlessApp app;
    auto& fake = FakeModelImporter::Install();
    fake.SetModel("lamp.obj", [](SceneObject&) {});
    Ref<SceneObject> owner;
    app.LoadScene([&](Scene& scene) { owner = Ref<SceneObject>(scene.CreateObject("owner")); });
    FrameRecorder recorder;
    auto callbacks = recorder.Callbacks();
    // Ties the load to an object that lives in the scene.
    callbacks.owner = Ref<Object>(owner);
    fake.LoadFromMemory({}, "lamp.obj", "obj", {}, {}, callbacks);
    // Loading an empty scene destroys the owner while the load is pending.
    app.LoadScene([](Scene&) {});
    app.RunFrames(6);
    EXPECT_TRUE(recorder.seen.empty());
    // The load is dropped, not merely silenced.
    EXPECT_EQ(fake.pendingCount(), 0);
}

} // namespace
TEST(ModelImporterFallback, WithoutImporterOrFallbackEveryLoadFailsAtTheNextFrame)
{
    HeadlessApp app;
    ModelImporter::SetFallback(nullptr);
    // The order matters. With the fallback already cleared, this call settles on an importer whose
    // loads all fail. The factory set on the next line comes too late to replace it, as the cast
    // below shows, and it stays registered when the test ends.
    ModelImporter::Install(nullptr);
    ModelImporter::SetFallback([] { return std::make_unique<FakeModelImporter>(); });
    ModelImporter& importer = ModelImporter::Instance();
    EXPECT_EQ(dynamic_cast<FakeModelImporter*>(&importer), nullptr);

    FrameRecorder kept;
    FrameRecorder cancelled;
    importer.LoadFromFile("/models/chair.fbx", {}, std::string("chair"), kept.Callbacks());
    const ImportHandle dropped
        = importer.LoadFromMemory({ 1, 2, 3 }, "table.glb", "glb", {}, {}, cancelled.Callbacks());
    // Taken out before a frame has run: one of the two loads stays pending, and the cancelled one
    // must not report a failure.
    importer.Cancel(dropped);
    EXPECT_EQ(importer.pendingCount(), 1);
    const int64_t started = Time::frameCount();
    app.StepFrame();
    ASSERT_EQ(kept.seen.size(), 1u);
    // The failure comes with the next frame, not from inside the load call, so callers get it the
    // same way as any other result.
    EXPECT_EQ(kept.seen[0], std::make_pair(std::string("failed"), started + 1));
    ASSERT_TRUE(kept.error);
    EXPECT_NE(kept.error->message.find("chair.fbx"), std::string::npos);
    ASSERT_TRUE(kept.error->context);
    // userData is a std::any, and any_cast needs the exact type. That is why the load was given a
    // std::string and not a literal.
    EXPECT_EQ(std::any_cast<std::string>(kept.error->context->userData), "chair");
    EXPECT_TRUE(cancelled.seen.empty());
    EXPECT_EQ(importer.pendingCount(), 0);
}

} // namespace engine
