#include "playback/ModelManager.h"

#include "ContentCipher.h"
#include "ModelViewTestSupport.h"
#include "SampleMedia.h"
#include "SampleModel.h"
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/core/Objects.h"
#include "engine/math/MathUtil.h"
#include "engine/model/AnimationPlayer.h"
#include "engine/model/ImportRecorder.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowProjector.h"
#include "engine/render/Texture.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "content/model/Playlist.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Log.h"
#include "playback/BoundingBox.h"
#include "playback/ModelAnimator.h"
#include "playback/ModelPin.h"
#include "support/TempDir.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace podium {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::testing::PointerAction;
using NetMessageSystem::ModelAnimation;
using NetMessageSystem::ModelTransform;
using NetMessageSystem::NetMessageWrapper;

constexpr float Tolerance = 1e-3f;
// Inside the screen picture (the top 1080 x 270 of the unscaled 1080 x 1920 canvas), clear of its buttons.
constexpr Vec2 ScreenPoint { 540.0f, 1790.0f };

std::shared_ptr<ModelTransform> AsTransform(const std::string& envelope)
{
    return std::dynamic_pointer_cast<ModelTransform>(NetMessageWrapper::GetMessage(envelope));
}

std::vector<int32_t> AnimationIndices(const std::vector<std::string>& envelopes)
{
    std::vector<int32_t> indices;
    for (const auto& envelope : envelopes) {
        if (auto animation = std::dynamic_pointer_cast<ModelAnimation>(NetMessageWrapper::GetMessage(envelope)))
            indices.push_back(animation->index);
    }
    return indices;
}

// A box of the given size whose centre lies off the root, with a box collider.
std::function<void(engine::SceneObject&)> BoxModel(Vec3 size, Vec3 offset)
{
    return [size, offset](engine::SceneObject& root) {
        engine::SceneObject& body = engine::Scene::Current().CreateObject("Body", &root.transform());
        body.transform().setLocalPosition(offset);
        body.transform().setLocalScale(size);
        body.AddComponent<engine::MeshRenderer>().setMesh(engine::Mesh::Cube());
        body.AddComponent<engine::Collider>(engine::BoxShape {});
    };
}

class ModelManagerTest : public testing::ModelViewTest {
protected:
    ModelManagerTest() { Log::setLevel(Log::Level::Trace); }

    // Loads a scripted model through the fake importer and waits for it.
    void LoadFake(std::shared_ptr<ContentItem> item, const std::string& file, testing::LoadJournal& journal)
    {
        Load(std::move(item), file, journal, /*crypted=*/false);
        ASSERT_TRUE(app.RunUntil([&] { return !journal.completed.empty() || !journal.errors.empty(); }, 60));
    }
    // Touch as on the phone: the pointer and the gestures follow the fingers.
    void Touch(int32_t finger, engine::TouchPhase phase, Vec2 position)
    {
        engine::Input::setTouchEnabled(true);
        app.InjectTouch(finger, phase, position);
    }
};

TEST_F(ModelManagerTest, PlacesAModelScaledToItsSizeCentredAndFittedIntoTheCamera)
{
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("slab.obj", BoxModel({ 2.0f, 1.0f, 4.0f }, { 3.0f, -1.0f, 0.5f }));
    // The caller's handler runs after the view's own step: the controls are already shown.
    bool uiShownAtCompletion = false;
    view().Load(testing::ModelItem(), "slab.obj", false, {},
        [&](engine::SceneObject&) { uiShownAtCompletion = view().goUi->activeSelf(); }, {});
    ASSERT_TRUE(app.RunUntil([&] { return view().isLoaded(); }, 60));

    engine::SceneObject& model = *view().model();
    ASSERT_EQ(importer.calls().size(), 1u);
    auto* box = model.GetComponent<BoundingBox>();
    ASSERT_TRUE(box);
    box->UpdateBox(); // where the rig stands now
    EXPECT_FALSE(importer.calls()[0].options.detectTransparency);
    EXPECT_TRUE(importer.calls()[0].options.makeColliders);
    EXPECT_TRUE(uiShownAtCompletion);
    EXPECT_TRUE(view().goEnv->activeSelf());
    EXPECT_NEAR(model.transform().localScale().x, 0.25f, Tolerance); // the longest side, 4, becomes 1
    ASSERT_TRUE(box->hasBox());
    const engine::Bounds world = box->world();
    const Vec3 centre = view().transParent->position();
    EXPECT_NEAR(world.center.x, centre.x, Tolerance);
    EXPECT_NEAR(world.center.y, centre.y, Tolerance);
    EXPECT_NEAR(world.center.z, centre.z, Tolerance);
    EXPECT_NEAR(world.extents.z * 2.0f, 1.0f, Tolerance);
    // The importer's front (its -z, a file's +z mirrored) faces the camera, which looks along +z.
    EXPECT_LT(model.transform().TransformPoint({ 0.0f, 0.0f, -10.0f }).z, world.center.z);

    const engine::Camera& camera = *parts.modelCamera.get();
    EXPECT_FLOAT_EQ(camera.fovY(), 60.0f);
    const float halfV = std::tan(30.0f * engine::Deg2Rad);
    const float halfH = halfV * camera.aspect();
    const float expected
        = std::max(world.extents.x / halfH, world.extents.y / halfV) + world.extents.z;
    EXPECT_NEAR(view().transRoot->position().z, expected, Tolerance);
    EXPECT_NEAR(view().transFloor->localPosition().y, -world.extents.y, Tolerance);
    // No clips: neither list opener shows and nothing is listed.
    EXPECT_FALSE(view().toggleAnimations->sceneObject().activeSelf());
    EXPECT_FALSE(view().toggleAnimationsAr->sceneObject().activeSelf());
    EXPECT_EQ(view().transAnimationsParent->childCount(), 0);
}

TEST_F(ModelManagerTest, SendsTheStartPoseAsReadBackFromTheTransforms)
{
    struct Case {
        const char* name;
        Vec3 position;
        float rotationX, rotationY, scale;
        float sentRotX, sentRotY;
    };
    const Case cases[] = {
        { "negative pitch wraps", { 0.1f, -0.2f, 0.3f }, -30.0f, 0.0f, 1.0f, 330.0f, 0.0f },
        { "yaw near a full turn", { 0.0f, 0.0f, 0.0f }, 10.0f, 359.5f, 2.5f, 10.0f, 359.5f },
        { "yaw past a full turn", { -1.0f, 2.0f, 0.0f }, 0.0f, 370.0f, 0.5f, 0.0f, 10.0f },
    };
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::LoadJournal journal;
        LoadFake(testing::ModelItem(test.position, test.rotationX, test.rotationY, test.scale), "box.obj", journal);
        const auto sent = TakeSent();
        ASSERT_FALSE(sent.empty());
        const auto transform = AsTransform(sent.back());
        ASSERT_TRUE(transform);
        EXPECT_NEAR(transform->rotX, test.sentRotX, Tolerance);
        EXPECT_NEAR(transform->rotY, test.sentRotY, Tolerance);
        EXPECT_NEAR(transform->moveX, test.position.x, Tolerance);
        EXPECT_NEAR(transform->moveY, test.position.y, Tolerance);
        EXPECT_NEAR(transform->scale, test.scale, Tolerance);
        EXPECT_NEAR(view().transScale->localScale().y, test.scale, Tolerance);
        EXPECT_NEAR(view().transMove->localPosition().z, test.position.z, Tolerance);
    }
}

TEST_F(ModelManagerTest, DestroyPutsBackTheLastItemsStartPoseOnceAModelWasLoaded)
{
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    importer.SetError("broken.obj", "no faces");

    view().Destroy();
    EXPECT_TRUE(TakeSent().empty()); // before any model entry nothing goes to the viewer

    testing::LoadJournal journal;
    LoadFake(testing::ModelItem({ 0.2f, 0.1f, 0.0f }, 20.0f, 45.0f, 1.5f), "box.obj", journal);
    TakeSent();
    view().transRotY->setLocalEuler({ 0.0f, 90.0f, 0.0f });
    view().Destroy();
    EXPECT_FALSE(view().isLoaded());
    EXPECT_FALSE(view().goUi->activeSelf());
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(AsTransform(sent[0])->rotY, 45.0f, Tolerance);
    EXPECT_NEAR(view().transRotY->localEuler().y, 45.0f, Tolerance);

    // A failed load still names the item whose pose later closes re-send.
    testing::LoadJournal failed;
    LoadFake(testing::ModelItem({}, 5.0f, 0.0f, 1.0f), "broken.obj", failed);
    EXPECT_EQ(failed.errors, std::vector<std::string> { "no faces" });
    TakeSent();
    view().Destroy();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(AsTransform(sent[0])->rotX, 5.0f, Tolerance);
}

TEST_F(ModelManagerTest, ResetViewAfterTurningRestoresAndResendsTheStartPose)
{
    BuildView();
    engine::FakeModelImporter::Install().SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    testing::LoadJournal journal;
    LoadFake(testing::ModelItem({}, 10.0f, 20.0f, 1.0f), "box.obj", journal);
    Touch(1, engine::TouchPhase::Down, ScreenPoint);
    app.StepFrame();
    Touch(1, engine::TouchPhase::Moved, ScreenPoint + Vec2 { 120.0f, 60.0f });
    app.StepFrame();
    Touch(1, engine::TouchPhase::Up, ScreenPoint + Vec2 { 120.0f, 60.0f });
    app.StepFrame();
    ASSERT_GT(std::abs(view().rotY() - 20.0f), 1.0f) << "the drag turned the model";
    TakeSent();

    UiButtons::Send("MODEL_RESET_VIEW", UiButtons::EventType::CLICK);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(AsTransform(sent[0])->rotX, 10.0f, Tolerance);
    EXPECT_NEAR(AsTransform(sent[0])->rotY, 20.0f, Tolerance);
    EXPECT_NEAR(view().transRotX->localEuler().x, 10.0f, Tolerance);
    EXPECT_NEAR(view().transRotY->localEuler().y, 20.0f, Tolerance);
}

TEST_F(ModelManagerTest, FullScreenLaysTheClipListOutAndThePlaylistDecidesTheShadow)
{
    BuildView();
    struct Case {
        const char* buttonId;
        Vec2 offsetMin, offsetMax;
        float x;
    };
    const Case cases[] = {
        { "FULLSCREEN", { 0.0f, 20.0f }, { 0.0f, -20.0f }, 160.0f },
        { "FULLSCREEN_EXIT", { 0.0f, 20.0f }, { 0.0f, -160.0f }, 20.0f },
    };
    engine::RectTransform& list = *view().rectAnimationsScroll.get();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.buttonId);
        list.setAnchoredPosition({ 75.0f, 33.0f });
        const float y = list.anchoredPosition().y;
        UiButtons::Send(test.buttonId, UiButtons::EventType::CLICK);
        EXPECT_NEAR(list.offsetMin().y, test.offsetMin.y, Tolerance);
        EXPECT_NEAR(list.offsetMax().y, test.offsetMax.y, Tolerance);
        EXPECT_NEAR(list.anchoredPosition().x, test.x, Tolerance);
        EXPECT_NE(list.anchoredPosition().y, y); // the offsets moved it vertically
        EXPECT_NEAR(list.rect().width, 300.0f, Tolerance);
    }

    for (const bool useEnvironment : { true, false }) {
        auto playlist = std::make_shared<Playlist>();
        playlist->useEnvironmentForContent = useEnvironment;
        Events::Session::LoadPlaylist().Send(playlist);
        EXPECT_EQ(view().shadowProjector->enabled(), !useEnvironment);
    }
}

TEST_F(ModelManagerTest, OneFingerTurnsWithThePitchClampedAndTwoFingersScaleWithinLimits)
{
    BuildView();
    engine::FakeModelImporter::Install().SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    testing::LoadJournal journal;
    LoadFake(testing::ModelItem(), "box.obj", journal);
    const float dt = app.frameTime();
    const float speed = view().rotateSpeed;

    struct Drag {
        const char* name;
        Vec2 step; // per frame
        int frames;
        float pitch, yaw; // expected after the drag, from a neutral pose
    };
    const Drag drags[] = {
        { "right turns the yaw down", { 30.0f, 0.0f }, 4, 0.0f, -4 * 30.0f * speed * dt },
        { "up stops at 90", { 0.0f, 200.0f }, 10, 90.0f, 0.0f },
        { "down stops at -90", { 0.0f, -200.0f }, 10, -90.0f, 0.0f },
        { "the yaw has no bound", { -600.0f, 0.0f }, 10, 0.0f, 10 * 600.0f * speed * dt },
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        view().ResetTransform();
        Vec2 position = ScreenPoint;
        Touch(1, engine::TouchPhase::Down, position);
        app.StepFrame();
        for (int frame = 0; frame < drag.frames; ++frame) {
            position += drag.step;
            Touch(1, engine::TouchPhase::Moved, position);
            app.StepFrame();
        }
        Touch(1, engine::TouchPhase::Up, position);
        app.StepFrame();
        EXPECT_NEAR(view().rotX(), drag.pitch, 0.01f);
        EXPECT_NEAR(view().rotY(), drag.yaw, 0.01f);
    }

    struct Pinch {
        const char* name;
        float spreadFactor; // per frame
        int frames;
        float scale;
    };
    const Pinch pinches[] = {
        { "apart doubles", 2.0f, 1, 2.0f },
        { "apart stops at 10", 3.0f, 4, 10.0f },
        { "together stops at 0.1", 0.25f, 4, 0.1f },
    };
    for (const auto& pinch : pinches) {
        SCOPED_TRACE(pinch.name);
        view().ResetTransform();
        float half = 50.0f;
        const auto fingers = [&](engine::TouchPhase phase) {
            Touch(1, phase, ScreenPoint - Vec2 { half, 0.0f });
            Touch(2, phase, ScreenPoint + Vec2 { half, 0.0f });
        };
        fingers(engine::TouchPhase::Down);
        app.StepFrame();
        for (int frame = 0; frame < pinch.frames; ++frame) {
            half *= pinch.spreadFactor;
            fingers(engine::TouchPhase::Moved);
            app.StepFrame();
        }
        fingers(engine::TouchPhase::Up);
        app.StepFrame();
        EXPECT_NEAR(view().transScale->localScale().x, pinch.scale, 1e-4f);
        EXPECT_NEAR(view().shadowProjector->size(), pinch.scale * view().size, 1e-4f);
    }
}

TEST_F(ModelManagerTest, ALateResultOfAnEarlierFileIsDestroyedAndOnlyTheCurrentOneIsPlaced)
{
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("slow.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}), { 1, 1, 20, 1 });
    importer.SetModel("fast.obj", BoxModel({ 1.0f, 2.0f, 1.0f }, {}), { 1, 1, 1, 1 });
    importer.SetError("late-failure.obj", "bad faces", { 1, 1, 1, 30 });
    testing::LoadJournal first, second, failing;
    Load(testing::ModelItem(), "late-failure.obj", failing, false);
    Load(testing::ModelItem(), "slow.obj", first, false);
    app.StepFrame();
    Load(testing::ModelItem(), "fast.obj", second, false);
    ASSERT_TRUE(app.RunUntil([&] { return importer.pendingCount() == 0; }, 60));
    app.RunFrames(2);

    EXPECT_TRUE(first.completed.empty());
    EXPECT_TRUE(first.errors.empty());
    EXPECT_TRUE(failing.errors.empty()); // an earlier file's failure is not the current load's
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(second.completed, std::vector<std::string> { "fast.obj" });
    ASSERT_TRUE(view().isLoaded());
    EXPECT_EQ(view().model()->name(), "fast.obj");
    EXPECT_TRUE(app.log().Contains("[ModelManager] Previous model loaded, destroying"));
    EXPECT_EQ(engine::FindFirst<engine::MeshRenderer>() ? 0 : 1, 0);
    // Only one model is left in the rig, and it is the second.
    int models = 0;
    for (auto* box : engine::FindAll<BoundingBox>(engine::Inactive::Include)) {
        ++models;
        EXPECT_EQ(box->sceneObject().name(), "fast.obj");
    }
    EXPECT_EQ(models, 1);
}

TEST_F(ModelManagerTest, ReportsProgressAndLoadsInItsLogWords)
{
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    importer.SetProgressSteps({ 0.5f, 1.0f });
    testing::LoadJournal journal;
    LoadFake(testing::ModelItem(), "box.obj", journal);
    EXPECT_EQ(journal.progress, (std::vector<float> { 0.5f, 1.0f }));
    EXPECT_TRUE(app.log().Contains("[TRACE] [ModelManager] Loading model [50.00 %]..."));
    EXPECT_TRUE(app.log().Contains("[DEBUG] [ModelManager] Model loaded. Loading materials..."));
    EXPECT_TRUE(app.log().Contains("[DEBUG] [ModelManager] Materials loaded. Model fully loaded [box.obj]"));
}

TEST_F(ModelManagerTest, AModelWithoutMeasurableSizeIsPlacedUnscaledAtTheOriginWithAWarning)
{
    BuildView();
    auto& importer = engine::FakeModelImporter::Install();
    importer.SetModel("empty.obj", [](engine::SceneObject& root) {
        root.transform().setLocalPosition({ 4.0f, 5.0f, 6.0f });
        engine::SceneObject& flat = engine::Scene::Current().CreateObject("Point", &root.transform());
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->setPositions({ { 1.0f, 1.0f, 1.0f } });
        flat.AddComponent<engine::MeshRenderer>().setMesh(mesh);
    });
    testing::LoadJournal journal;
    LoadFake(testing::ModelItem(), "empty.obj", journal);
    ASSERT_EQ(journal.completed.size(), 1u);
    const engine::Transform& model = view().model()->transform();
    EXPECT_EQ(model.localScale().x, 1.0f);
    EXPECT_EQ(model.localPosition().sqrLength(), 0.0f);
    EXPECT_TRUE(app.log().Contains("[WARNING] [ModelManager] Model [empty.obj] has no measurable size"));
    EXPECT_TRUE(std::isfinite(view().transRoot->position().z));
}

TEST_F(ModelManagerTest, PinLabelsShowOnlyWhileNothingStandsBetweenThemAndTheCamera)
{
    BuildView();
    engine::FakeModelImporter::Install().SetModel("box.obj", BoxModel({ 1.0f, 1.0f, 1.0f }, {}));
    auto item = testing::ModelItem();
    // The model's front faces the camera: the parent is turned half round, so its -z lies away from it.
    ModelPinData front { .position = { 0.0f, 0.0f, 0.7f }, .rotation = {}, .name = {} };
    front.name.SetCurLang("Front");
    ModelPinData back { .position = { 0.0f, 0.0f, -0.7f }, .rotation = {}, .name = {} };
    item->model()->pins = { front, back };
    testing::LoadJournal journal;
    LoadFake(item, "box.obj", journal);
    app.RunFrames(2);

    auto pins = view().transParent->sceneObject().FindAllInChildren<ModelPin>();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0]->inputName->text(), "Front");
    EXPECT_TRUE(pins[0]->goTipUi->activeSelf());
    EXPECT_FALSE(pins[1]->goTipUi->activeSelf());

    view().Destroy();
    app.StepFrame();
    EXPECT_TRUE(view().transParent->sceneObject().FindAllInChildren<ModelPin>(engine::Inactive::Include).empty());
}

TEST_F(ModelManagerTest, LoadsThatCannotReachTheImporterReportThroughTheErrorHandler)
{
    BuildView();
    testsupport::TempDir dir;
    const auto present = dir.path() / "model.gltf";
    std::ofstream(present) << "{}";
    struct Case {
        const char* name;
        std::optional<std::string> meta;
        std::string path;
    };
    const Case cases[] = {
        { "no key", std::nullopt, present.string() },
        { "empty key", std::string(), present.string() },
        { "missing file", std::string("AAAA"), (dir.path() / "absent.gltf").string() },
    };
    auto& importer = engine::FakeModelImporter::Install();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::LoadJournal journal;
        Load(testing::ModelItem({}, 0.0f, 0.0f, 1.0f, test.meta), test.path, journal);
        EXPECT_TRUE(journal.errors.empty()) << "reported in a later frame, as the importer would";
        app.RunFrames(2);
        EXPECT_EQ(journal.errors.size(), 1u);
        EXPECT_TRUE(journal.completed.empty());
        EXPECT_FALSE(view().isLoaded());
    }
    EXPECT_TRUE(importer.calls().empty());
    EXPECT_EQ(app.log().Count("[ERROR] [ModelManager] An error occurred while loading model ["), 3);
}

// The demo catalogue's model and a plain OBJ, enciphered the way the content server does it, through
// decryption and the assimp importer.
class ModelManagerImportTest : public ModelManagerTest {
protected:
    ModelManagerImportTest()
    {
        for (size_t index = 0; index < _key.size(); ++index)
            _key[index] = static_cast<uint8_t>(index * 7 + 1);
        EXPECT_TRUE(Cryptor::SetMasterKey(_key));
    }
    ~ModelManagerImportTest() override { Cryptor::ClearMasterKey(); }

    // Writes the text as an enciphered model file; returns the item that names it.
    std::shared_ptr<ContentItem> Enciphered(const std::string& name, const std::string& text)
    {
        const auto path = _dir.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        _paths[name] = path.string();
        return testing::ModelItem({}, 0.0f, 0.0f, 1.0f, contentserver::EncipherModel(path, _key));
    }
    std::string PathOf(const std::string& name) { return _paths[name]; }
    void LoadReal(std::shared_ptr<ContentItem> item, const std::string& name, testing::LoadJournal& journal)
    {
        Load(std::move(item), PathOf(name), journal);
        // The importer parses on a thread of its own: frames run until it hands the model over.
        ASSERT_TRUE(engine::StepUntil(app, [&] { return !journal.completed.empty() || !journal.errors.empty(); }));
    }

    testsupport::TempDir _dir;
    contentserver::MasterKey _key {};
    std::map<std::string, std::string> _paths;
};

TEST_F(ModelManagerImportTest, RealFilesArePlacedAtTheirSizeAndACorruptOneReportsAnError)
{
    BuildView();
    engine::AssimpImporter::Install();
    std::ostringstream cube;
    {
        testsupport::TempDir scratch;
        contentserver::WriteCubeObj(scratch.path() / "cube.obj");
        cube << std::ifstream(scratch.path() / "cube.obj").rdbuf();
    }
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        bool loads;
    };
    const std::string gltf = contentserver::DemoModelGltf();
    const Case cases[] = {
        { "demo glTF", "windmill.gltf", gltf, true },
        { "OBJ", "cube.obj", cube.str(), true },
        { "corrupt glTF", "broken.gltf", gltf.substr(0, gltf.size() / 2), false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto item = Enciphered(test.file, test.text);
        testing::LoadJournal journal;
        LoadReal(item, test.file, journal);
        if (!test.loads) {
            ASSERT_EQ(journal.errors.size(), 1u);
            EXPECT_FALSE(journal.errors[0].empty());
            EXPECT_FALSE(view().isLoaded());
            EXPECT_TRUE(app.log().Contains("[ERROR] [ModelManager] An error occurred while loading model [" + journal.errors[0] + "]"));
            continue;
        }
        ASSERT_EQ(journal.completed.size(), 1u) << (journal.errors.empty() ? "" : journal.errors[0]);
        auto* box = view().model()->GetComponent<BoundingBox>();
        ASSERT_TRUE(box && box->hasBox());
        const Vec3 size = box->world().size();
        EXPECT_NEAR(std::max({ size.x, size.y, size.z }), 1.0f, Tolerance);
    }
}

TEST_F(ModelManagerImportTest, TheDemoModelListsItsClipsPlaysOneAtATimeAndStopRestoresItsPose)
{
    BuildView();
    engine::AssimpImporter::Install();
    auto item = Enciphered("windmill.gltf", contentserver::DemoModelGltf());
    testing::LoadJournal journal;
    LoadReal(item, "windmill.gltf", journal);
    ASSERT_EQ(journal.completed.size(), 1u) << (journal.errors.empty() ? "" : journal.errors[0]);

    engine::SceneObject& model = *view().model();
    // The texture came through decryption and the importer's decoder.
    bool textured = false;
    for (auto* renderer : model.FindAllInChildren<engine::MeshRenderer>())
        textured = textured || (renderer->material() && renderer->material()->texture());
    EXPECT_TRUE(textured);

    // Both lists hold one entry per clip, each carrying its position and the clip's name.
    for (engine::Transform* list : { view().transAnimationsParent.get(), view().transAnimationsParentAr.get() }) {
        ASSERT_EQ(list->childCount(), 2);
        for (int32_t index = 0; index < 2; ++index) {
            auto* toggle = list->GetChild(index).sceneObject().GetComponent<UiToggle>();
            ASSERT_NE(toggle, nullptr);
            EXPECT_EQ(toggle->toggleId, "MODEL_ANIMATION");
            ASSERT_TRUE(IntValue(toggle->userValue()));
            EXPECT_EQ(*IntValue(toggle->userValue()), index);
        }
        EXPECT_EQ(list->GetChild(0).sceneObject().FindInChildren<engine::Text>(engine::Inactive::Include)->text(), "Spin");
        EXPECT_EQ(list->GetChild(1).sceneObject().FindInChildren<engine::Text>(engine::Inactive::Include)->text(), "Sway");
    }
    EXPECT_TRUE(view().toggleAnimations->sceneObject().activeSelf());

    std::vector<engine::Transform*> parts;
    std::vector<engine::Quat> bindRotations;
    for (auto* part : model.FindAllInChildren<engine::Transform>(engine::Inactive::Include)) {
        parts.push_back(part);
        bindRotations.push_back(part->localRotation());
    }
    auto* player = model.GetComponent<engine::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    TakeSent();

    // With the list open, switching on the second entry plays "Sway" alone; switching to the first stops
    // it, then plays "Spin".
    view().toggleAnimations->Set(true, true);
    app.StepFrame();
    auto* entries = view().transAnimationsParent.get();
    ASSERT_TRUE(entries->sceneObject().activeInHierarchy());
    entries->GetChild(1).sceneObject().GetComponent<UiToggle>()->Set(true, true);
    app.RunFrames(20);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip(), 1);
    entries->GetChild(0).sceneObject().GetComponent<UiToggle>()->Set(true, true);
    app.RunFrames(20);
    EXPECT_EQ(player->clip(), 0);
    bool moved = false;
    for (size_t index = 0; index < parts.size(); ++index)
        moved = moved || engine::Angle(parts[index]->localRotation(), bindRotations[index]) > 1.0f;
    EXPECT_TRUE(moved);
    EXPECT_EQ(AnimationIndices(TakeSent()), (std::vector<int32_t> { 1, -1, 0 }));

    entries->GetChild(0).sceneObject().GetComponent<UiToggle>()->Set(false, true);
    app.StepFrame();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(AnimationIndices(TakeSent()), (std::vector<int32_t> { -1 }));
    for (size_t index = 0; index < parts.size(); ++index)
        EXPECT_LT(engine::Angle(parts[index]->localRotation(), bindRotations[index]), 0.01f) << parts[index]->name();

    // "AR_START" stops the animation too: every list toggle goes off.
    entries->GetChild(1).sceneObject().GetComponent<UiToggle>()->Set(true, true);
    app.RunFrames(5);
    UiButtons::Send("AR_START", UiButtons::EventType::CLICK);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(entries->GetChild(1).sceneObject().GetComponent<UiToggle>()->isOn());
}

} // namespace
} // namespace podium
