/*
 * Builds a windmill in code and serialises it as one self-contained glTF text. MeshData collects
 * boxes as parallel vertex lists, and BufferWriter packs those lists and the animation keys into a
 * single byte buffer, handing back accessor indices. DemoModelGltf uses these indices to tie
 * meshes, nodes and clips together, then embeds the buffer and the brick texture as base64 data
 * URIs. Every list must be added before the buffer, its views and its accessors are read out,
 * because those getters return copies of the state so far. WriteDemoModel saves the same text to
 * disk.
 */
#include "SampleModel.h"

#include "ContentCipher.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace podium::contentserver {

namespace {

using Json = nlohmann::ordered_json;

struct Vec3f {
    float x, y, z;
};

// One mesh's vertices (position, normal, texture coordinate) and its triangles.
struct MeshData {
    // The three attribute lists grow in step: vertex n starts at element 3n here and in normals,
    // and at 2n in uvs. An index refers to the same n in all three.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;

    // A box of the given centre and size, four vertices per face so each face has its own normal.
    void AddBox(Vec3f center, Vec3f size)
    {
        // Corners lie at half the size on either side of the centre, so every extent below is a
        // half.
        const float hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
        // Each face: its normal and two edge directions (u, v) chosen so u × v = normal (counter-clockwise
        // from outside, glTF's front).
        struct Face {
            Vec3f normal, u, v;
            float halfU, halfV, halfN;
        };
        // halfU, halfV and halfN are the box's half sizes along that face's own u, v and normal,
        // which is why the x faces list hz, hy, hx. Check a changed row by its cross product: for
        // the second, (-1, 0, 0) × (0, 1, 0) = (0, 0, -1), the normal. A wrong sign would turn the
        // face's front inwards.
        const std::array<Face, 6> faces { {
            { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, hx, hy, hz },
            { { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 }, hx, hy, hz },
            { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, hz, hy, hx },
            { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 }, hz, hy, hx },
            { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, hx, hz, hy },
            { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, hx, hz, hy },
        } };
        for (const Face& face : faces) {
            // Taken before this face's vertices are pushed, so it is the index of its first
            // corner; the second box in a mesh starts at 24. The 16-bit type limits a mesh to
            // 65536 vertices, or 2730 boxes, and nothing here checks that.
            const auto first = static_cast<uint16_t>(positions.size() / 3);
            // The corners run counter-clockwise in (u, v), and the triangles 0-1-2 and 0-2-3 below
            // keep that direction. Reordering them would flip the winding.
            const std::array<std::array<float, 2>, 4> corners { { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } } };
            for (const auto& corner : corners) {
                const float u = corner[0] * face.halfU, v = corner[1] * face.halfV;
                positions.push_back(center.x + face.normal.x * face.halfN + face.u.x * u + face.v.x * v);
                positions.push_back(center.y + face.normal.y * face.halfN + face.u.y * u + face.v.y * v);
                positions.push_back(center.z + face.normal.z * face.halfN + face.u.z * u + face.v.z * v);
                normals.insert(normals.end(), { face.normal.x, face.normal.y, face.normal.z });
                // The texture repeats about once per 0.25 units, so bricks keep their size on every part.
                uvs.push_back((corner[0] + 1) * face.halfU * 2);
                // v is flipped because glTF counts it from the top of the image: the upper corners
                // get 0, and the lower corners of a face 0.9 high get 2 × 0.45 × 2 = 1.8. Values
                // above 1 rely on the repeat wrapping glTF uses for a texture without a sampler.
                uvs.push_back((1 - corner[1]) * face.halfV * 2);
            }
            indices.insert(indices.end(),
                { first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
                    static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3) });
        }
    }
};

// A 64 × 64 brick texture, as PNG bytes.
std::vector<uint8_t> BrickPng()
{
    constexpr int Size = 64;
    std::vector<uint8_t> rgb(static_cast<size_t>(Size * Size * 3));
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const int row = y / 16;
            // Odd courses move by 16 pixels, half of a 32-pixel brick, so the joints alternate: at
            // x = 16 row 1 gives (16 + 16) % 32 = 0, which is mortar, while row 0 gives 16, which
            // is brick. Two bricks across and four courses up fill the 64 pixels exactly, so the
            // picture tiles without a seam.
            const int shifted = (x + (row % 2) * 16) % 32;
            const bool mortar = y % 16 < 2 || shifted < 2;
            // A fixed pattern instead of random numbers keeps the image the same on every run. It
            // ranges from 0 to 30, so red peaks at 220 and green at 95, and neither overflows its
            // byte.
            const int noise = ((x * 7 + y * 13) % 11) * 3;
            uint8_t* pixel = &rgb[static_cast<size_t>((y * Size + x) * 3)];
            pixel[0] = static_cast<uint8_t>(mortar ? 225 : 190 + noise);
            pixel[1] = static_cast<uint8_t>(mortar ? 220 : 80 + noise / 2);
            pixel[2] = static_cast<uint8_t>(mortar ? 210 : 60);
        }
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero value. The two structs
    // have no other owner, so they are freed before the exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode the model's texture");
    }
    // The encoder hands over its output in pieces; the callback finds the vector again through the
    // io pointer and appends each piece, so no temporary file is needed.
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto& target = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(writer));
            target.insert(target.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, Size, Size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // The header has to be set before this call, and the rows follow from the top down, 192 bytes
    // each.
    png_write_info(png, info);
    for (int y = 0; y < Size; ++y)
        png_write_row(png, &rgb[static_cast<size_t>(y * Size * 3)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The binary buffer and the glTF views and accessors that describe it.
class BufferWriter {
public:
    // Appends the values as one buffer view with one accessor; returns the accessor's index.
    template <typename T>
    int Add(const std::vector<T>& values, const char* type, int componentType, int components, bool withBounds = false,
        int target = 0)
    {
        // glTF wants an accessor's data aligned to its component size. Three 16-bit indices take 6
        // bytes, so a list of floats after them would start at 8. The padding goes in before the
        // offset is taken and thus belongs to no view.
        while (_bytes.size() % 4 != 0)
            _bytes.push_back(0);
        const size_t offset = _bytes.size();
        _bytes.resize(offset + values.size() * sizeof(T));
        std::memcpy(_bytes.data() + offset, values.data(), values.size() * sizeof(T));
        Json view { { "buffer", 0 }, { "byteOffset", offset }, { "byteLength", values.size() * sizeof(T) } };
        // Only vertex and index data carry a target; animation keys leave it at 0 and the property
        // is omitted.
        if (target)
            view["target"] = target;
        _views.push_back(view);
        // Each call adds exactly one view and one accessor, so the newest view is the right one.
        // The count is in whole elements: the tower's 144 position floats make 48 vertices.
        // Nothing checks componentType against T; float lists pass 5126 and the uint16_t indices
        // 5123.
        Json accessor { { "bufferView", _views.size() - 1 }, { "componentType", componentType },
            { "count", values.size() / static_cast<size_t>(components) }, { "type", type } };
        if (withBounds) {
            // The extreme starting values give way to the first real value on each axis; an empty
            // list would leave them in the output. For the tower the result is x from -0.31 to
            // 0.31 and y from 0 to 1.
            std::vector<float> low(static_cast<size_t>(components), 1e30f), high(static_cast<size_t>(components), -1e30f);
            for (size_t index = 0; index < values.size(); ++index) {
                const auto axis = index % static_cast<size_t>(components);
                low[axis] = std::min(low[axis], static_cast<float>(values[index]));
                high[axis] = std::max(high[axis], static_cast<float>(values[index]));
            }
            accessor["min"] = low;
            accessor["max"] = high;
        }
        _accessors.push_back(accessor);
        return static_cast<int>(_accessors.size() - 1);
    }
    // A mesh's attributes and indices; returns the primitive's JSON.
    Json AddMesh(const MeshData& mesh, int material)
    {
        // glTF requires bounds on positions, so only this attribute asks for them.
        const int position = Add(mesh.positions, "VEC3", 5126, 3, true, 34962);
        const int normal = Add(mesh.normals, "VEC3", 5126, 3, false, 34962);
        const int uv = Add(mesh.uvs, "VEC2", 5126, 2, false, 34962);
        const int indices = Add(mesh.indices, "SCALAR", 5123, 1, false, 34963);
        return Json { { "attributes", { { "POSITION", position }, { "NORMAL", normal }, { "TEXCOORD_0", uv } } },
            { "indices", indices }, { "material", material } };
    }

    Json views() const { return _views; }
    Json accessors() const { return _accessors; }
    // Encodes the bytes present at the time of the call, so it must come after the last Add;
    // otherwise later views would point past the end of the buffer.
    Json buffer() const
    {
        return Json { { "byteLength", _bytes.size() },
            { "uri", "data:application/octet-stream;base64," + Base64(_bytes) } };
    }

private:
    std::vector<uint8_t> _bytes;
    Json _views = Json::array();
    Json _accessors = Json::array();
};

// A turn of `degrees` about the z axis as a glTF quaternion (x, y, z, w).
std::array<float, 4> AboutZ(float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180 in the conversion. For -90° the
    // half is -45°, giving z ≈ -0.707 and w ≈ 0.707.
    const float half = degrees * static_cast<float>(M_PI) / 360.0f;
    return { 0.0f, 0.0f, std::sin(half), std::cos(half) };
}

} // namespace

std::string DemoModelGltf()
{
    BufferWriter buffer;

    MeshData tower;
    tower.AddBox({ 0.0f, 0.45f, 0.0f }, { 0.5f, 0.9f, 0.5f });
    tower.AddBox({ 0.0f, 0.95f, 0.0f }, { 0.62f, 0.1f, 0.62f });
    MeshData blades;
    // The hub cube is centred on the origin because the Hub node rotates about it. Each blade is
    // 0.52 long and centred 0.3 away, so it runs from 0.04, the hub's surface, to 0.56.
    blades.AddBox({ 0.0f, 0.0f, 0.0f }, { 0.08f, 0.08f, 0.08f });
    blades.AddBox({ 0.0f, 0.3f, 0.0f }, { 0.1f, 0.52f, 0.02f });
    blades.AddBox({ 0.0f, -0.3f, 0.0f }, { 0.1f, 0.52f, 0.02f });
    blades.AddBox({ 0.3f, 0.0f, 0.0f }, { 0.52f, 0.1f, 0.02f });
    blades.AddBox({ -0.3f, 0.0f, 0.0f }, { 0.52f, 0.1f, 0.02f });
    const Json towerPrimitive = buffer.AddMesh(tower, 0);
    const Json bladesPrimitive = buffer.AddMesh(blades, 1);

    // "Spin" turns the hub once in two seconds; "Sway" leans the whole mill and back.
    const std::vector<float> spinTimes { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f };
    std::vector<float> spinTurns;
    // The keys are a quarter turn apart because interpolation between quaternions takes the
    // shorter way: with keys only at 0° and -360° the hub would stand still. The last key has w =
    // -1, the same orientation as the first, so the loop has no jump.
    for (float time : spinTimes) {
        const auto turn = AboutZ(-180.0f * time);
        spinTurns.insert(spinTurns.end(), turn.begin(), turn.end());
    }
    const std::vector<float> swayTimes { 0.0f, 0.75f, 1.5f };
    // 0.1 is the half angle in radians, so the middle key leans by 0.2, about 11.5°. The first and
    // last keys are equal, which lets the clip repeat smoothly.
    const std::vector<float> swayTurns { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, std::sin(0.1f), std::cos(0.1f), 0.0f,
        0.0f, 0.0f, 1.0f };
    // glTF also requires bounds on key times. Each output needs one quaternion per time: 20 floats
    // for 5 keys here, 12 for 3 in the sway.
    const int spinInput = buffer.Add(spinTimes, "SCALAR", 5126, 1, true);
    const int spinOutput = buffer.Add(spinTurns, "VEC4", 5126, 4);
    const int swayInput = buffer.Add(swayTimes, "SCALAR", 5126, 1, true);
    const int swayOutput = buffer.Add(swayTurns, "VEC4", 5126, 4);

    const Json texture = Json { { "index", 0 } };
    // The tables refer to each other by position: node 2 is the hub, node 0 the root that carries
    // both parts, and materials 0 and 1 were fixed in the AddMesh calls. Moving an entry means
    // changing each number that points to it.
    Json gltf {
        { "asset", { { "version", "2.0" }, { "generator", "podium content server" } } },
        { "scene", 0 },
        { "scenes", Json::array({ Json { { "nodes", Json::array({ 0 }) } } }) },
        { "nodes",
            Json::array({
                Json { { "name", "Windmill" }, { "children", Json::array({ 1, 2 }) } },
                Json { { "name", "Tower" }, { "mesh", 0 } },
                Json { { "name", "Hub" }, { "translation", { 0.0f, 0.72f, 0.3f } }, { "mesh", 1 } },
            }) },
        { "meshes",
            Json::array({ Json { { "name", "Tower" }, { "primitives", Json::array({ towerPrimitive }) } },
                Json { { "name", "Blades" }, { "primitives", Json::array({ bladesPrimitive }) } } }) },
        { "materials",
            Json::array({ Json { { "name", "Brick" },
                              { "pbrMetallicRoughness", { { "baseColorTexture", texture }, { "metallicFactor", 0.0 } } } },
                Json { { "name", "Sail" },
                    { "pbrMetallicRoughness",
                        { { "baseColorFactor", { 0.95, 0.93, 0.86, 1.0 } }, { "metallicFactor", 0.0 } } } } }) },
        { "textures", Json::array({ Json { { "source", 0 } } }) },
        { "images", Json::array({ Json { { "uri", "data:image/png;base64," + Base64(BrickPng()) } } }) },
        { "animations",
            Json::array({
                Json { { "name", "Spin" },
                    { "samplers", Json::array({ Json { { "input", spinInput }, { "output", spinOutput } } }) },
                    { "channels",
                        Json::array({ Json { { "sampler", 0 }, { "target", { { "node", 2 }, { "path", "rotation" } } } } }) } },
                Json { { "name", "Sway" },
                    { "samplers", Json::array({ Json { { "input", swayInput }, { "output", swayOutput } } }) },
                    { "channels",
                        Json::array({ Json { { "sampler", 0 }, { "target", { { "node", 0 }, { "path", "rotation" } } } } }) } },
            }) },
        { "buffers", Json::array({ buffer.buffer() }) },
        { "bufferViews", buffer.views() },
        { "accessors", buffer.accessors() },
    };
    return gltf.dump();
}

void WriteDemoModel(const std::filesystem::path& path)
{
    // The text is finished before the file is opened, so a failure while building it leaves an
    // existing file untouched.
    const std::string text = DemoModelGltf();
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A failed open leaves the stream in a failed state and turns the write into a no-op, so this
    // check reports that case as well.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace podium::contentserver
