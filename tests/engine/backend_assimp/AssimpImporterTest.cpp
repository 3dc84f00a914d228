/*
 * Runs the Assimp importer on small models built in memory and checks the scene objects, meshes,
 * textures, clips and skins that come out. Most tests follow one path: build the model text, start
 * a load with an ImportRecorder's callbacks, step frames until the recorder has finished, then
 * inspect the recorded events and root. Loads complete asynchronously, so results exist only after
 * frames have been stepped. The expected numbers depend on the conversion from right-handed files
 * to the engine's left-handed axes, which negates z and reverses the triangle winding.
 */
#include "engine/backend/assimp/AssimpImporter.h"

#include "../model/ImportRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/model/AnimationPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <png.h>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::HeadlessApp;

constexpr float Tolerance = 1e-4f;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

// One triangle written in the usual right-handed convention (front seen from +Z and above).
const char* const TriangleObj = "o Sail\n"
                                "v 0 0 1\n"
                                "v 1 0 1\n"
                                "v 0 2 -3\n"
                                "f 1 2 3\n";

// Packs three bytes into 24 bits and emits them as four 6-bit digits, with '=' for digits that
// have no input byte. The single byte 0x4D gives chunk 0x4D0000, digits 19 and 16, and so "TQ==".
// Empty input gives an empty string.
std::string Base64(const std::vector<uint8_t>& bytes)
{
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t index = 0; index < bytes.size(); index += 3) {
        uint32_t chunk = static_cast<uint32_t>(bytes[index]) << 16;
        if (index + 1 < bytes.size())
            chunk |= static_cast<uint32_t>(bytes[index + 1]) << 8;
        if (index + 2 < bytes.size())
            chunk |= bytes[index + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += index + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += index + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

// A parent "Base" at (1, 2, 3) with a child "Mover" holding a triangle, and a clip "Slide" that moves
// Mover from (0, 0, 0) to (0, 0, 4) over one second; every position in right-handed terms.
std::string AnimatedGltf()
{
    // 17 floats make 68 bytes. The buffer views in the JSON slice them by byte offset (0, 36 and
    // 44), so adding or reordering values here means updating those offsets, the accessor counts
    // and the min/max values too.
    const std::vector<float> floats {
        0, 0, 0, 1, 0, 0, 0, 1, 0, // triangle positions (36 bytes)
        0, 1, // key times (8 bytes)
        0, 0, 0, 0, 0, 4, // key translations (24 bytes)
    };
    std::vector<uint8_t> buffer(floats.size() * sizeof(float));
    std::memcpy(buffer.data(), floats.data(), buffer.size());
    // The buffer travels inside the document as a base64 data URI, so the load needs no second
    // file. Node 1 in the animation channel is Mover by its position in the nodes array, and
    // samplers 1 and 2 name the accessors for key times and translations.
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "Base", "translation": [1, 2, 3], "children": [1]},
    {"name": "Mover", "mesh": 0}
  ],
  "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}}]}],
  "buffers": [{"byteLength": )"
        + std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)"
        + Base64(buffer) + R"("}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 8},
    {"buffer": 0, "byteOffset": 44, "byteLength": 24}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC3"}
  ],
  "animations": [{
    "name": "Slide",
    "samplers": [{"input": 1, "output": 2, "interpolation": "LINEAR"}],
    "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]
  }]
})";
}

// A PNG of width × height RGBA pixels (rows top first), written with libpng into memory.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands its output over in pieces. The vector's address is stored as the I/O pointer,
    // and the callback fetches it back to append each piece.
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto& target = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(writer));
            target.insert(target.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are tightly packed with 4 bytes a pixel, so row r starts at r × width × 4. The cast is
    // there because png_write_row may be declared with a non-const pointer; the pixels are just
    // read.
    for (int row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(row * width * 4)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One textured triangle whose material's base colour is an embedded image (the given MIME type).
std::string TexturedGltf(const std::vector<uint8_t>& image, const std::string& mimeType)
{
    // Nine position floats and then six texture coordinates: 15 floats, 60 bytes. That total and
    // the split at byte 36 are written out as literals in the JSON below, so they must change
    // together.
    const std::vector<float> floats { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1 };
    std::vector<uint8_t> buffer(floats.size() * sizeof(float));
    std::memcpy(buffer.data(), floats.data(), buffer.size());
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Card", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
  "materials": [{"name": "Face", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
  "textures": [{"source": 0}],
  "images": [{"uri": "data:)"
        + mimeType + ";base64," + Base64(image) + R"("}],
  "buffers": [{"byteLength": 60, "uri": "data:application/octet-stream;base64,)"
        + Base64(buffer) + R"("}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 24}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"}
  ]
})";
}

// Depth-first search that tests the object itself before its children and returns the first match.
// With duplicate names the one met first wins; nullptr means the name is absent from the subtree.
SceneObject* FindNamed(SceneObject& object, const std::string& name)
{
    if (object.name() == name)
        return &object;
    for (int32_t index = 0; index < object.childCount(); ++index) {
        if (auto* found = FindNamed(object.GetChild(index), name))
            return found;
    }
    return nullptr;
}

class AssimpImporterTest : public ::testing::Test {
protected:
    // Always passes the string "user data" along, so a test can check that it comes back in the
    // callback context.
    void Load(ImportRecorder& recorder, const std::string& text, const std::string& fileName,
        const std::string& extension, ImportOptions options = {})
    {
        importer.LoadFromMemory(Bytes(text), fileName, extension, std::move(options),
            std::string("user data"), recorder.Callbacks());
    }
    // Returns void because ASSERT_TRUE leaves the enclosing function with a plain return. A failed
    // load also counts as finished, so callers check the last event before they use the root.
    void WaitFor(const ImportRecorder& recorder)
    {
        ASSERT_TRUE(StepUntil(app, [&] { return recorder.finished(); }));
    }

    HeadlessApp app;
    AssimpImporter importer; // after the app: its workers are joined first
};

TEST_F(AssimpImporterTest, LoadsAnObjIntoLeftHandedAxesWithClockwiseFronts)
{
    ImportRecorder recorder;
    Load(recorder, TriangleObj, "models/sail.obj", "OBJ");
    EXPECT_TRUE(recorder.events.empty()); // nothing inside the call
    WaitFor(recorder);

    // The exact list shows that loading and material set-up are reported separately and in this
    // order. On a mismatch the importer's own error text is printed.
    ASSERT_EQ(recorder.events, (std::vector<std::string> { "progress", "loaded", "materialsReady" }))
        << (recorder.error ? recorder.error->message : "");
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    EXPECT_FLOAT_EQ(recorder.progress.back(), 1.0f);
    ASSERT_TRUE(recorder.root);
    // The root takes the last part of the given path as its name, while the context below keeps
    // the path as it was passed in.
    EXPECT_EQ(recorder.root->name(), "sail.obj");
    EXPECT_TRUE(recorder.root->activeInHierarchy());
    EXPECT_EQ(&recorder.root->scene(), &Scene::Current());
    EXPECT_EQ(recorder.contexts[0].fileName, "models/sail.obj");
    EXPECT_EQ(std::any_cast<std::string>(recorder.contexts[0].userData), "user data");

    auto renderers = recorder.root->FindAllInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    const Bounds bounds = renderers[0]->bounds();
    // z is mirrored: the triangle's z of 1 and -3 become -1 and 3.
    EXPECT_NEAR(bounds.min().x, 0.0f, Tolerance);
    EXPECT_NEAR(bounds.max().x, 1.0f, Tolerance);
    EXPECT_NEAR(bounds.max().y, 2.0f, Tolerance);
    EXPECT_NEAR(bounds.min().z, -1.0f, Tolerance);
    EXPECT_NEAR(bounds.max().z, 3.0f, Tolerance);

    // The front stays the mirrored front: the right-handed normal (0, 4, 2) becomes (0, 4, -2).
    const Mesh& mesh = *renderers[0]->mesh();
    const auto& indices = mesh.indices();
    ASSERT_EQ(indices.size(), 3u);
    const auto& points = mesh.positions();
    // The mirrored corners are (0, 0, -1), (1, 0, -1) and (0, 2, 3). Taken in the file's order
    // their cross product is (0, -4, 2), the back of the triangle. It matches the expected normal
    // only if the importer also swapped the winding, so this catches a mirror without a swap.
    const Vec3 front
        = Normalized(Cross(points[indices[1]] - points[indices[0]], points[indices[2]] - points[indices[0]]));
    const Vec3 expected = Normalized(Vec3 { 0, 4, -2 });
    EXPECT_NEAR(Dot(front, expected), 1.0f, Tolerance);
    // The OBJ text has no normals, so the importer must have generated them, one for each vertex
    // and on the same side as the winding.
    ASSERT_EQ(mesh.normals().size(), points.size());
    EXPECT_NEAR(Dot(mesh.normals()[0], expected), 1.0f, 1e-3f);
    EXPECT_EQ(recorder.root->FindInChildren<Collider>(), nullptr); // colliders are off by default
}

TEST_F(AssimpImporterTest, LoadsAGltfWithItsHierarchyAndAPlayableClip)
{
    ImportRecorder recorder;
    ImportOptions options;
    // Turned on here because the default is off; the OBJ test checks the opposite case.
    options.makeColliders = true;
    Load(recorder, AnimatedGltf(), "walker.gltf", "gltf", options);
    WaitFor(recorder);
    ASSERT_EQ(recorder.events.back(), "materialsReady") << (recorder.error ? recorder.error->message : "");

    SceneObject* base = FindNamed(*recorder.root, "Base");
    SceneObject* mover = FindNamed(*recorder.root, "Mover");
    ASSERT_TRUE(base && mover);
    EXPECT_EQ(mover->parent(), base);
    // The parent's translation (1, 2, 3) must arrive as (1, 2, -3). Node transforms are mirrored
    // along with the vertices, or children would end up on the wrong side of their parents.
    const Vec3 basePosition = base->transform().localPosition();
    EXPECT_NEAR(basePosition.x, 1.0f, Tolerance);
    EXPECT_NEAR(basePosition.y, 2.0f, Tolerance);
    EXPECT_NEAR(basePosition.z, -3.0f, Tolerance);
    EXPECT_NE(mover->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(mover->GetComponent<Collider>(), nullptr);

    auto* player = recorder.root->GetComponent<AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->clipNames(), std::vector<std::string> { "Slide" });
    EXPECT_NEAR(player->clips()[0].duration, 1.0f, Tolerance);
    // Importing a clip must not start it: the pose stays put until Play is called.
    EXPECT_FALSE(player->isPlaying());

    player->Play(0);
    // The clip covers 4 units in one second, so half a second gives z = -2. The 0.1 tolerance
    // allows for 0.025 s of frame timing error.
    app.RunFor(0.5);
    EXPECT_NEAR(mover->transform().localPosition().z, -2.0f, 0.1f); // half way to the mirrored (0, 0, -4)
    player->Stop();
    const Vec3 stoppedAt = mover->transform().localPosition();
    app.RunFrames(10);
    EXPECT_EQ(mover->transform().localPosition(), stoppedAt); // Stop leaves the pose
}

TEST_F(AssimpImporterTest, DecodesEmbeddedPngTexturesAndLeavesOtherFormatsUntextured)
{
    // 2 × 1: an opaque red pixel and a half-transparent blue one.
    const auto png = EncodePng(2, 1, { 255, 0, 0, 255, 0, 0, 255, 128 });
    // One row of the table: the image bytes and options that go in, and whether a texture and
    // transparency are expected to come out.
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        std::string mimeType;
        bool detectTransparency;
        bool textured;
        bool transparent;
    };
    // The first two rows use the same image, so the option alone decides whether the pixel with
    // alpha 128 makes the material transparent. The corrupt row keeps 20 bytes: the 8-byte PNG
    // signature and the start of the header chunk, enough to be recognised but not decoded.
    const Case cases[] = {
        { "png with alpha", png, "image/png", true, true, true },
        { "png, detection off", png, "image/png", false, true, false },
        { "unknown format", std::vector<uint8_t>(64, 7), "image/ktx2", true, false, false },
        { "corrupt png", std::vector<uint8_t>(png.begin(), png.begin() + 20), "image/png", true, false,
            false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ImportRecorder recorder;
        ImportOptions options;
        options.detectTransparency = test.detectTransparency;
        Load(recorder, TexturedGltf(test.image, test.mimeType), "card.gltf", "gltf", options);
        WaitFor(recorder);
        // A picture that cannot be decoded does not fail the load: the model still arrives, with
        // an untextured material and a warning in the log.
        ASSERT_EQ(recorder.events.back(), "materialsReady")
            << (recorder.error ? recorder.error->message : "");
        auto* renderer = recorder.root->FindInChildren<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        const auto& material = *renderer->material();
        EXPECT_EQ(material.texture() != nullptr, test.textured);
        EXPECT_EQ(material.isTransparent(), test.transparent);
        if (test.textured) {
            EXPECT_EQ(material.texture()->width(), 2);
            EXPECT_EQ(material.texture()->pixels()[0], 255); // red first: one row, left to right
        } else {
            EXPECT_TRUE(app.log().Contains(LogKind::Warning, "cannot be decoded"));
        }
    }
}

// A triangle skinned wholly to one bone 1 m up, with that bone's inverse bind matrix.
std::string SkinnedGltf()
{
    // Sized for four blocks: positions (36 bytes), joint indices (12), weights (48) and one matrix
    // (64), 160 in all. The zero fill matters, because the joint indices are never written and
    // rely on it.
    std::vector<uint8_t> buffer(160, 0);
    const std::vector<float> positions { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    std::memcpy(buffer.data(), positions.data(), 36);
    // Joints (bytes 36-47) stay 0: every vertex follows joint 0.
    const std::vector<float> weights { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    std::memcpy(buffer.data() + 48, weights.data(), 48);
    // glTF stores matrices by columns, so the translation sits in elements 12 to 14: (0, -1, 0).
    // It undoes the bone's own height of 1, which leaves the triangle undeformed in the bind pose.
    const std::vector<float> inverseBind { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1 };
    std::memcpy(buffer.data() + 96, inverseBind.data(), 64);
    // The skin's joint list holds node index 2, so joint 0 in the vertex data means the node Bone.
    // The Rig node keeps the mesh and the bone as siblings.
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "Rig", "children": [1, 2]},
    {"name": "Skin", "mesh": 0, "skin": 0},
    {"name": "Bone", "translation": [0, 1, 0]}
  ],
  "skins": [{"joints": [2], "inverseBindMatrices": 3}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}}]}],
  "buffers": [{"byteLength": 160, "uri": "data:application/octet-stream;base64,)"
        + Base64(buffer) + R"("}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 12},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 64}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5126, "count": 1, "type": "MAT4"}
  ]
})";
}

TEST_F(AssimpImporterTest, BindsSkinnedMeshesToTheirBoneObjects)
{
    ImportRecorder recorder;
    Load(recorder, SkinnedGltf(), "rig.gltf", "gltf");
    WaitFor(recorder);
    ASSERT_EQ(recorder.events.back(), "materialsReady") << (recorder.error ? recorder.error->message : "");
    auto* skinned = recorder.root->FindInChildren<SkinnedRenderer>();
    ASSERT_NE(skinned, nullptr);
    SceneObject* bone = FindNamed(*recorder.root, "Bone");
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(skinned->bones().size(), 1u);
    // Compares addresses: the renderer must point at the transform of the imported Bone object
    // itself, because moving that object is what deforms the mesh.
    EXPECT_EQ(skinned->bones()[0].get(), &bone->transform());
    const Mesh& mesh = *skinned->mesh();
    ASSERT_EQ(mesh.boneWeights().size(), mesh.positions().size());
    for (const auto& weight : mesh.boneWeights()) {
        EXPECT_EQ(weight.bones[0], 0);
        // The four weights are summed, so the check holds however the importer fills the unused
        // slots, as long as the total stays 1.
        EXPECT_NEAR(
            weight.weights[0] + weight.weights[1] + weight.weights[2] + weight.weights[3], 1.0f, Tolerance);
    }
    ASSERT_EQ(mesh.bindPoses().size(), 1u);
    // The inverse bind height survives the axis conversion as -1, since mirroring z leaves y
    // alone.
    EXPECT_NEAR(mesh.bindPoses()[0].translation().y, -1.0f, Tolerance);
}

TEST_F(AssimpImporterTest, LoadsFromAFile)
{
    const auto path = app.dataDir() / "sail.obj";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the importer opens it.
    std::ofstream(path) << TriangleObj;
    ImportRecorder recorder;
    importer.LoadFromFile(path, {}, {}, recorder.Callbacks());
    WaitFor(recorder);
    ASSERT_EQ(recorder.events.back(), "materialsReady") << (recorder.error ? recorder.error->message : "");
    EXPECT_EQ(recorder.root->name(), "sail.obj");
}

TEST_F(AssimpImporterTest, RefusedAndBrokenInputFailsCleanly)
{
    // A row pairs the input with a fragment of the expected message, so that each refusal is shown
    // to come from its own check and not from some other failure.
    struct Case {
        const char* name;
        std::string text;
        std::string extension;
        ImportOptions options;
        const char* messagePart;
    };
    // The OBJ text is 40 bytes long and has three vertices, so limits of 16 bytes and 2 vertices
    // each fall just short of what it needs.
    ImportOptions tinyFiles;
    tinyFiles.maxBytes = 16;
    ImportOptions fewVertices;
    fewVertices.maxVertices = 2;
    const Case cases[] = {
        { "extension not allowed", TriangleObj, "exe", {}, "not allowed" },
        { "no extension", TriangleObj, "", {}, "not allowed" },
        { "over the byte limit", TriangleObj, "obj", tinyFiles, "over the limit" },
        { "over the vertex limit", TriangleObj, "obj", fewVertices, "vertices" },
        { "garbage glb", std::string(4096, '\x7f'), "glb", {}, "cannot be read" },
        { "truncated gltf", AnimatedGltf().substr(0, 300), "gltf", {}, "cannot be read" },
        { "empty", "", "obj", {}, "empty" },
    };
    // The same importer serves all rows, so a failure that left something pending or broken would
    // show up in the rows after it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ImportRecorder recorder;
        Load(recorder, test.text, "bad.model", test.extension, test.options);
        WaitFor(recorder);
        // Progress may come before the failure, but nothing else does.
        ASSERT_EQ(recorder.events.back(), "failed");
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "loaded"), 0);
        EXPECT_NE(recorder.error->message.find(test.messagePart), std::string::npos)
            << recorder.error->message;
        // An inner error is expected in every row, including the refusals where no parser error is
        // involved.
        EXPECT_TRUE(recorder.error->inner);
        ASSERT_TRUE(recorder.error->context.has_value());
        EXPECT_EQ(recorder.error->context->fileName, "bad.model");
        const size_t seen = recorder.events.size();
        app.RunFrames(3);
        EXPECT_EQ(recorder.events.size(), seen); // nothing after failed
        EXPECT_EQ(importer.pendingCount(), 0);
    }
    // Checked once after all rows, inactive objects included, so that a half-built model left
    // hidden in the scene is noticed too.
    EXPECT_EQ(FindFirst<MeshRenderer>(Inactive::Include), nullptr);
}

TEST_F(AssimpImporterTest, CancelStopsEveryCallbackAndDestroysAMadeRoot)
{
    ImportRecorder cancelledEarly;
    ImportRecorder cancelledLate;
    ImportRecorder kept;
    // Three loads run side by side: one cancelled before any frame, one cancelled between "loaded"
    // and "materialsReady", and one left alone to show that cancelling does not disturb its
    // neighbours.
    const auto early
        = importer.LoadFromMemory(Bytes(TriangleObj), "early.obj", "obj", {}, {}, cancelledEarly.Callbacks());
    const auto late = importer.LoadFromMemory(
        Bytes(AnimatedGltf()), "late.gltf", "gltf", {}, {}, cancelledLate.Callbacks());
    importer.LoadFromMemory(Bytes(TriangleObj), "kept.obj", "obj", {}, {}, kept.Callbacks());
    importer.Cancel(early);
    // Stops on the frame where "loaded" is the latest event. This needs "materialsReady" to come
    // in a later frame; if both came together, the condition would never hold.
    ASSERT_TRUE(StepUntil(
        app, [&] { return !cancelledLate.events.empty() && cancelledLate.events.back() == "loaded"; }));
    Ref<SceneObject> lateRoot = cancelledLate.root;
    ASSERT_TRUE(lateRoot);
    importer.Cancel(late);
    // The reference reads as empty once its object is destroyed, so this shows that Cancel removes
    // the root within the call, with no frame in between.
    EXPECT_FALSE(lateRoot);
    WaitFor(kept);
    app.RunFrames(5);
    EXPECT_TRUE(cancelledEarly.events.empty());
    EXPECT_EQ(cancelledLate.events.back(), "loaded");
    EXPECT_EQ(kept.events.back(), "materialsReady");
    EXPECT_EQ(importer.pendingCount(), 0);
    // Counts 1 for the expected root and 100 for any other, so one comparison checks both. A
    // leftover root beside kept.obj would give 101, and a missing one 0.
    int32_t roots = 0;
    for (int32_t index = 0; index < Scene::Current().rootCount(); ++index)
        roots += Scene::Current().GetRoot(index).name() == "kept.obj" ? 1 : 100;
    EXPECT_EQ(roots, 1);
}

TEST_F(AssimpImporterTest, ADeadOwnerEndsTheLoadSilently)
{
    ImportRecorder recorder;
    auto callbacks = recorder.Callbacks();
    Ref<SceneObject> owner;
    app.LoadScene([&](Scene& scene) { owner = Ref<SceneObject>(scene.CreateObject("owner")); });
    callbacks.owner = Ref<Object>(owner);
    importer.LoadFromMemory(Bytes(TriangleObj), "owned.obj", "obj", {}, {}, callbacks);
    // Loading an empty scene destroys the owner while the import is still under way.
    app.LoadScene([](Scene&) {});
    // No callback will come to signal the end, so the wait watches the importer's pending count
    // instead of the recorder.
    ASSERT_TRUE(StepUntil(app, [&] { return importer.pendingCount() == 0; }));
    app.RunFrames(3);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(FindFirst<MeshRenderer>(Inactive::Include), nullptr);
}

} // namespace
} // namespace engine
